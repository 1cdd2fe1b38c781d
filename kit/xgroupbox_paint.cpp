// Painting of TxGroupBox: body (gradient, picture), caption band and text, the collapse
// button, the size grip and the frame.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "kit/kit_colors.h"
#include "kit/xgroupbox.h"

namespace {

QRect Shrunk(const QRect& R, int By) {
  return R.adjusted(By, By, -By, -By);
}

}  // namespace

// PaintBox's painter is destroyed when it returns, so the hook can open its own on this widget; Qt
// allows one active painter per device.
void TxGroupBox::paintEvent(QPaintEvent*) {
  PaintBox();
  if (OnDrawControl) OnDrawControl(this, rect());
}

// Paints from back to front: body, caption band, button, text, size grip, frame. It also records
// the button's rectangle in FBtnRect, which is therefore only as current as the last paint.
void TxGroupBox::PaintBox() {
  QPainter P(this);
  const QRect R = rect();
  // Matches the pixels the frame takes at the end: two lines for the 3D and double frames, one for
  // the single line.
  const int Inset =
      FFrameType == ftNone ? 0 : (FFrameType == ft3D || FFrameType == ftDoubleLine ? 2 : 1);
  const QRect Inner = Shrunk(R, Inset);
  const int Band = FScaledCaptionHeight;
  const auto SV = [this](int X) { return ScaleValue(X, FScaleRatio); };

  // Band and body.
  QRect BandRect, Body = Inner;
  // The band is Band + 1 pixels thick and the body gets the rest. With Inner starting at row 1 and
  // Band 14, a top band covers rows 1 to 15 and the body starts at 16.
  if (Band > 0) {
    switch (FCaptionPosition) {
      case cpTop:
        BandRect = QRect(Inner.left(), Inner.top(), Inner.width(), Band + 1);
        Body.setTop(BandRect.bottom() + 1);
        break;
      case cpBottom:
        BandRect = QRect(Inner.left(), Inner.bottom() - Band, Inner.width(), Band + 1);
        Body.setBottom(BandRect.top() - 1);
        break;
      case cpLeft:
        BandRect = QRect(Inner.left(), Inner.top(), Band + 1, Inner.height());
        Body.setLeft(BandRect.right() + 1);
        break;
      case cpRight:
        BandRect = QRect(Inner.right() - Band, Inner.top(), Band + 1, Inner.height());
        Body.setRight(BandRect.left() - 1);
        break;
    }
  }
  if (!FMinimized && Body.isValid()) {
    // A stretched or tiled picture covers the whole body, so a gradient beneath it would be
    // wasted. A centred one can leave a margin, where the gradient shows.
    const bool PictureFills =
        !FBackgroundPicture.isNull() &&
        (FBackgroundPictureType == bkpStretch || FBackgroundPictureType == bkpTile);
    if (FGradientType != gtNone && !PictureFills) {
      QLinearGradient G(Body.topLeft(),
                        FGradientType == gtVertical ? Body.bottomLeft() : Body.topRight());
      G.setColorAt(0, ColorToQColor(FGradientColorFrom));
      G.setColorAt(1, ColorToQColor(FGradientColorTo));
      P.fillRect(Body, G);
    }
    if (!FBackgroundPicture.isNull()) {
      switch (FBackgroundPictureType) {
        // Drawn at its own size and not clipped, so a large picture can reach under the band,
        // which is painted afterwards.
        case bkpCenter: {
          QRect Target(QPoint(0, 0), FBackgroundPicture.size());
          Target.moveCenter(Body.center());
          P.drawPixmap(Target, FBackgroundPicture);
          break;
        }
        case bkpStretch:
          P.drawPixmap(Body, FBackgroundPicture);
          break;
        case bkpTile:
          P.drawTiledPixmap(Body, FBackgroundPicture);
          break;
        case bkpNone:
          break;
      }
    }
  }

  // Caption text and button.
  QColor TextColor = palette().color(QPalette::WindowText);
  // The disabled colour takes precedence over the caption's own; clNone leaves the palette's text
  // colour.
  if (!isEnabled())
    TextColor = ColorToQColor(FCaptionDisableFontColor);
  else if (FCaptionFontColor != clNone)
    TextColor = ColorToQColor(FCaptionFontColor);
  // A box collapsed at the left or right is a narrow strip, so its caption is turned whatever the
  // caption position.
  const bool Rotated = FCaptionPosition == cpLeft || FCaptionPosition == cpRight ||
                       (FMinimized && (FAlign == alLeft || FAlign == alRight));
  QRect TextArea = Band > 0 ? BandRect : Inner;
  if (Band > 0) P.fillRect(BandRect, ColorToQColor(FCaptionColor));

  // Cleared first, so a box without a button keeps no rectangle from an earlier paint.
  FBtnRect = QRect();
  if (Band > 0 && FMinMaxBtnType != mmbNone) {
    // A square at the band's far end, shrunk alternately from top-left and bottom-right.
    const bool Vertical = FCaptionPosition == cpLeft || FCaptionPosition == cpRight;
    const int Thickness = Vertical ? BandRect.width() : BandRect.height();
    QRect B = Vertical
                  ? QRect(BandRect.left(), BandRect.top(), Thickness, Thickness)
                  : QRect(BandRect.right() + 1 - Thickness, BandRect.top(), Thickness, Thickness);
    // Alternating the corners keeps the button centred in the band. At scale 1 a band 21 thick
    // takes six steps, three from each corner, down to 15; a band of 15 or less is not shrunk.
    for (bool TopLeft = true; B.width() > SV(15); TopLeft = !TopLeft)
      B = TopLeft ? B.adjusted(1, 1, 0, 0) : B.adjusted(0, 0, -1, -1);
    FBtnRect = B;
    P.save();
    switch (FMinMaxBtnType) {
      case mmbRound: {
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(Qt::NoPen);
        P.setBrush(TextColor);
        P.drawEllipse(B.adjusted(0, 0, -1, -1));
        QPen Chevron(ColorToQColor(FCaptionColor), 2);
        P.setPen(Chevron);
        const QPointF C = QRectF(B).center();
        const qreal W = B.width() / 4.0, H = B.height() / 8.0;
        const qreal Dir = FMinimized ? 1 : -1;  // down while collapsed, up while expanded
        // Two chevrons, one above the other. For a 16-pixel button W is 4 and H is 2: while
        // collapsed, the arms start 4 above and 2 below the centre, and each tip lies 3 lower.
        for (qreal Off : {-H * 1.5, H * 1.5}) {
          const qreal Y = C.y() + Off - Dir * H / 2;
          P.drawPolyline(QPolygonF(
              {QPointF(C.x() - W, Y), QPointF(C.x(), Y + Dir * H * 1.5), QPointF(C.x() + W, Y)}));
        }
        break;
      }
      case mmbRect:
        P.setPen(TextColor);
        P.setBrush(Qt::NoBrush);
        P.drawRect(B.adjusted(0, 0, -1, -1));
        P.fillRect(QRect(B.left() + 3, B.center().y() - 1, B.width() - 6, 2), TextColor);
        break;
      case mmbPicture: {
        const QPixmap& Pic = FMinimized ? FMinBtnPicture : FMaxBtnPicture;
        // Without a picture nothing is drawn, but FBtnRect stays set.
        if (!Pic.isNull()) P.drawPixmap(B, Pic);
        break;
      }
      case mmbNone:
        break;
    }
    // Ends the round button's antialiasing, which would blur the one-pixel frame lines.
    P.restore();
    // Right-justified text ends just before the button; the other alignments keep the whole band.
    if (!Vertical && FCaptionAlignment == taRightJustify) TextArea.setRight(B.left() - 1);
  }

  if (!FCaption.isEmpty()) {
    P.save();
    P.setFont(FCaptionFont);
    P.setPen(TextColor);
    const int Pad = SV(4);
    const Qt::Alignment H = FCaptionAlignment == taLeftJustify    ? Qt::AlignLeft
                            : FCaptionAlignment == taRightJustify ? Qt::AlignRight
                                                                  : Qt::AlignHCenter;
    if (Rotated) {
      // Reading upwards.
      P.translate(TextArea.left(), TextArea.bottom() + 1);
      P.rotate(-90);
      const QRect T(Pad, 0, TextArea.height() - 2 * Pad, TextArea.width());
      P.drawText(T, H | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
    } else {
      const QRect T = TextArea.adjusted(Pad, 0, -Pad, 0);
      // Without a band the text area is the whole interior, so the caption is held to one line at
      // the top.
      const QRect Line =
          Band > 0 ? T : QRect(T.left(), T.top(), T.width(), P.fontMetrics().height());
      P.drawText(Line, H | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);
    }
    P.restore();
  }

  // Size grip: six squares in a triangle.
  const QWidget* Form = window();
  if (FShowSizeGrip && !FMinimized && !(Form && Form->isMaximized())) {
    const int Cell = SV(3), Dot = SV(2);
    // Going through QColor first resolves a system colour to plain RGB, which the luma adjustment
    // needs.
    const QColor GripColor =
        ColorToQColor(ColorAdjustLuma(QColorToColor(ColorToQColor(FFrameColor)), 80));
    // Rows hold one, two and three squares from top to bottom, aligned at the right. At scale 1 a
    // cell is 3 and a dot 2, leaving a gap of one pixel.
    for (int Row = 0; Row < 3; ++Row)
      for (int Col = 0; Col <= Row; ++Col)
        P.fillRect(Inner.right() + 1 - (Col + 1) * Cell, Inner.bottom() + 1 - (3 - Row) * Cell, Dot,
                   Dot, GripColor);
  }

  // Frame.
  const QColor Frame = ColorToQColor(FFrameColor);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
  // reduction.
  const QRect Outer = R.adjusted(0, 0, -1, -1);
  P.setBrush(Qt::NoBrush);
  switch (FFrameType) {
    case ftSingleLine:
      P.setPen(Frame);
      P.drawRect(Outer);
      break;
    case ftDoubleLine:
      P.setPen(Frame);
      P.drawRect(Outer);
      P.drawRect(Shrunk(Outer, 1));
      break;
    case ft3D:
      // Etched: a highlight line inside and to the right of the frame-coloured one.
      P.setPen(palette().color(QPalette::Light));
      // In a box 100 wide the highlight runs from 1 to 99 and the frame from 0 to 98. The frame is
      // drawn second so that it wins where the two cross.
      P.drawRect(QRect(1, 1, R.width() - 2, R.height() - 2));
      P.setPen(Frame);
      P.drawRect(QRect(0, 0, R.width() - 2, R.height() - 2));
      break;
    case ftNone:
      break;
  }
}
