// Which share of the groups this process renders: "K/N", or the task of a Slurm job array.
#include <charconv>

#include "batch/batch.h"

namespace {

// The whole text must be digits that fit: "3x", " 3", "-1" and a number too large for size_t all
// return false.
bool ReadCount(std::string_view Text, size_t& Value) {
  if (Text.empty()) return false;
  auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Ec == std::errc() && End == Text.data() + Text.size();
}

}  // namespace

// Returns a share with Count at least 1 and Index below Count, which the stepping loop in RunBatch
// depends on. Environment values come through Env, so the caller decides where they are looked up.
TShard ParseShard(std::string_view Text, const std::function<const char*(const char*)>& Env) {
  TShard S;
  if (Text == "slurm") {
    const char* Id = Env("SLURM_ARRAY_TASK_ID");
    const char* Count = Env("SLURM_ARRAY_TASK_COUNT");
    // May be absent; First then stays 0 and the task number is used as the index directly.
    const char* Min = Env("SLURM_ARRAY_TASK_MIN");
    size_t TaskId = 0, First = 0;
    if (!Id || !Count)
      throw EBatchError(
          "--shard slurm: SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT are not set (run it "
          "as a task of an sbatch job array).");
    if (!ReadCount(Id, TaskId) || !ReadCount(Count, S.Count) || (Min && !ReadCount(Min, First)))
      throw EBatchError("--shard slurm: the array task variables are not numbers.");
    // TaskId < First is tested first because the unsigned subtraction would wrap around. Tasks 0,
    // 2, 4 and 6 have a count of 4, so task 4 is refused here: its distance from the first is no
    // longer a valid index.
    if (S.Count == 0 || TaskId < First || TaskId - First >= S.Count)
      throw EBatchError("--shard slurm: task " + std::string(Id) + " is outside an array of " +
                        std::string(Count) +
                        " tasks; the array must be a range without steps, such as 0-3.");
    // Shifts the range to start at 0: in an array 1-4, task 3 gets index 2 of 4.
    S.Index = TaskId - First;
    return S;
  }
  const size_t Slash = Text.find('/');
  if (Slash == std::string_view::npos || !ReadCount(Text.substr(0, Slash), S.Index) ||
      !ReadCount(Text.substr(Slash + 1), S.Count))
    throw EBatchError("--shard \"" + std::string(Text) +
                      "\" is not of the form K/N (two whole numbers) or slurm.");
  // K counts from 0, so "0/4" to "3/4" are the four shares and "4/4" is refused.
  if (S.Count == 0 || S.Index >= S.Count)
    throw EBatchError("--shard \"" + std::string(Text) + "\": K must be at least 0 and below N.");
  return S;
}
