// The group box's geometry and timing rules as plain functions: client area, collapsed size,
// animation steps, the size to expand back to, automatic collapse timing. The widget
// (kit/xgroupbox.h) only applies what these return.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/kit_types.h"

enum TFrameType { ft3D, ftSingleLine, ftDoubleLine, ftNone };
enum TCaptionPosition { cpTop, cpBottom, cpLeft, cpRight };
enum TGradientType { gtNone, gtVertical, gtHorizontal };
enum TMinMaxBtnType { mmbNone, mmbRound, mmbRect, mmbPicture };
enum TBackgroundPictureType { bkpNone, bkpCenter, bkpStretch, bkpTile };
enum TSetChildrenValueTypes { chvSetVisibility, chvSetEnability, chvSetColor, chvSetDataSource };
// How a control is aligned in its parent (a Qt widget has no such property; the group box
// keeps its own, see TxGroupBox::SetAlign).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The client area of a box Width x Height: inside the frame and beside the caption band.
// ClientRectTop of 0 or more overrides the top.
TRect GroupBoxClientRect(int Width, int Height, int PaddingTop, int ScaledBand,
                         TCaptionPosition Position, TFrameType Frame, int ClientRectTop);

// Whether the box collapses sideways (band left or right, or aligned to a side edge).
bool CollapsesSideways(TCaptionPosition Position, TAlign Align);

// Width or height of the collapsed box: the band plus what the frame needs.
int CollapsedSize(int ScaledBand, TFrameType Frame);

// Bounds at step K (1..10) of the collapse animation from Start to Target.
TRect AnimationStep(const TRect& Start, const TRect& Target, int K);
constexpr int AnimationSteps = 10;
constexpr int AnimationStepMs = 10;

// The size to expand to when none is remembered: the band plus 16, or the farthest child edge
// when larger, plus 8.
int FallbackOriginSize(int ScaledBand, const std::vector<int>& ChildFarEdges);

// One call of the periodic automatic collapse check. LastTick is 0 while not waiting. Returns
// true when the box should toggle now.
bool AutoMinimizeDue(bool MouseInside, bool Minimized, uint32_t AutoMinimizeTime,
                     uint32_t AutoMaximizeTime, uint64_t Now, uint64_t& LastTick);

// A colour ($BBGGRR) lightened by Amount luminance units on the 0..240 hue-luminance-
// saturation scale.
int32_t ColorAdjustLuma(int32_t Rgb, int Amount);
