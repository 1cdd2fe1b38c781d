// File access the way the engine and the settings file need it. Paths are UTF-16 like every
// other text of the engine; they go to the file system as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a whole-file read is for; each kind has its own size limit.
enum class TInputKind { Template, Include, Data, Picture, Settings, Other };

// Limits in bytes. Defaults: templates and included files 1 GiB, data files 2 GiB, pictures
// 256 MiB, settings files 64 MiB, anything else 2 GiB. Far above any real input, low enough
// that a device or a runaway file cannot exhaust memory.
uint64_t MaxInputSize(TInputKind Kind);
void SetMaxInputSize(TInputKind Kind, uint64_t Bytes);
void SetMaxInputSizeForAll(uint64_t Bytes);

// Reads the whole file (shared with other readers and writers: Linux never locks). Regular
// files only; a device, FIFO, socket or directory is refused without blocking, and so is a
// file above the limit of its kind. Empty optional on failure, with the cause in *Reason
// ("Is a directory.", "Not a regular file.", "No such file or directory.", ...).
std::optional<std::string> ReadWholeFile(const std::u16string& Path,
                                         TInputKind Kind = TInputKind::Other,
                                         std::string* Reason = nullptr);

// Opens Path for one of the reads above: a regular file within the limit of its kind. Returns
// the descriptor (the caller closes it) and its size, or -1 with the cause in *Reason.
int OpenInputFile(const std::string& Utf8Path, TInputKind Kind, uint64_t& Size,
                  std::string* Reason);

// Replaces Path with Bytes through a temporary file in the same folder, renamed over the
// original only when complete. A symbolic link is followed and the file it names replaced;
// the file keeps its owner and permissions. A file with other hard links, or a target that
// is not a regular file, is refused (/dev/null takes the bytes and discards them). On
// failure the original is untouched, the temporary file removed, false returned and the
// cause put in *Reason. Temporary files that a killed earlier write left for the same
// target are removed first.
bool WriteFileAtomic(const std::u16string& Path, std::string_view Bytes,
                     std::string* Reason = nullptr);

// The atomic replace above for output made in pieces, too large to hold whole: Open makes the
// temporary file (after the same checks), Write appends to it, Commit renames it over the
// target. A writer destroyed before a successful Commit removes its temporary file, so the
// target stays as it was. Once a Write fails, the writer keeps failing and Commit gives the cause.
class TAtomicFileWriter {
 public:
  TAtomicFileWriter() = default;
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  bool Open(const std::u16string& Path, std::string* Reason = nullptr);
  bool Write(std::string_view Bytes);
  bool Commit(std::string* Reason = nullptr);
  bool IsOpen() const { return FFd >= 0; }

 private:
  void Discard();

  int FFd = -1;
  int FError = 0;
  bool FDevNull = false;  // /dev/null takes the bytes directly: nothing to rename
  bool FExists = false;   // the target existed: the new file takes its owner and mode
  unsigned FUid = 0, FGid = 0, FMode = 0;
  std::string FTarget, FTemporary, FFolder;
};

// The temporary files of one target (a file name without folder) are named by this prefix
// and six characters: a hash of the name keeps them short, so that any name up to NAME_MAX
// can be replaced, and lets a later write find the ones a killed run left behind.
std::string TemporaryFilePrefix(std::string_view FileName);

// Many files written in one go (a batch of reports): while one of these lives on a thread, that
// thread's atomic replaces neither sync each file to disk nor search the folder for leftovers
// of killed writes. Both cost more than the write itself for small files in large folders (a
// disk round trip, a folder read per file). The batch removes leftovers once before it starts
// (RemoveWriteLeftovers) and makes everything durable once at its end (SyncFileSystem); a
// file is still replaced by a rename, so no reader ever sees it half-written.
class TDeferredSync {
 public:
  TDeferredSync();
  ~TDeferredSync();
  TDeferredSync(const TDeferredSync&) = delete;
  TDeferredSync& operator=(const TDeferredSync&) = delete;

 private:
  bool FOuter;
};

// Removes the temporary files that killed atomic replaces left in Folder, for any target
// (files of ours, by their name pattern, that no running write holds).
void RemoveWriteLeftovers(const std::u16string& Folder);

// Writes everything the file system holding Folder has cached to disk, and Folder's own entries.
// False on failure, with the cause in *Reason.
bool SyncFileSystem(const std::u16string& Folder, std::string* Reason = nullptr);

// Appends Bytes to Path, creating it when missing. A failed append truncates the file back
// to its old size, so it is either as before or complete. False on failure, cause in *Reason.
bool AppendToFile(const std::u16string& Path, std::string_view Bytes,
                  std::string* Reason = nullptr);

bool FileExists(const std::u16string& Path);
bool DirectoryExists(const std::u16string& Path);
// Copies Source over Target (replacing it). False on failure.
bool CopyFileReplace(const std::u16string& Source, const std::u16string& Target);

std::string PathToUtf8(const std::u16string& Path);

// The operating system's text for an errno value, as a sentence ("No space left on device.").
std::string OsReason(int Errno);
