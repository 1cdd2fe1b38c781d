#!/usr/bin/env bash
# One task of a Slurm job array renders one shard of a burst: task K of N renders the groups
# whose number modulo N is K, into the shared output folder, and writes its own summary.
#
#   sbatch --array=0-39 scripts/slurm/burst.sbatch TEMPLATE --burst A.Field -o 'out/{A.Field}.rtf' [data flags]
#
# The arguments are those of `tagsift-cli render`; this script adds --shard slurm, -j with the
# task's CPUs and --summary summary-<job>-<task>.jsonl in the submission folder. TAGSIFT_CLI
# names the program when it is not on PATH.
#SBATCH --job-name=tagsift-burst
#SBATCH --cpus-per-task=1
#SBATCH --output=tagsift-burst-%A_%a.log
set -euo pipefail
CLI=${TAGSIFT_CLI:-tagsift-cli}
exec "$CLI" render "$@" --shard slurm -j "${SLURM_CPUS_PER_TASK:-1}" \
  --summary "summary-${SLURM_ARRAY_JOB_ID}-${SLURM_ARRAY_TASK_ID}.jsonl"
