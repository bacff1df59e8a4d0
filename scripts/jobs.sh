# Sourced by the build and test scripts: how many compilers may run at once.
#
# A compiler instrumented with AddressSanitizer needs well over a gigabyte for JUCE's larger
# sources, so one job per core runs a loaded 16-core machine out of memory and the kernel kills
# the compiler. The job count is bounded by the memory available now.

# arvo_available_kb: MemAvailable in kB, or nothing when there is no such figure. ARVO_MEMINFO
# names the file to read in place of /proc/meminfo (tests use it).
arvo_available_kb() {
  local available_kb
  available_kb=$(awk '/^MemAvailable:/ { print $2; exit }' "${ARVO_MEMINFO:-/proc/meminfo}" 2>/dev/null || true)
  [[ "${available_kb}" =~ ^[0-9]+$ ]] && echo "${available_kb}"
  return 0
}

# arvo_jobs <gigabytes per job>
# Prints MemAvailable / (gigabytes per job), at least 1 and at most the number of cores. An
# ARVO_JOBS set by the caller is an upper bound, never a licence to exceed the memory.
arvo_jobs() {
  local per_job_gb="$1"
  local cores available_kb jobs
  cores=$(nproc)
  available_kb=$(arvo_available_kb)

  if [[ "${available_kb}" =~ ^[0-9]+$ ]]; then
    jobs=$(( available_kb / (per_job_gb * 1024 * 1024) ))
  else
    jobs=1 # no figure to go by: the one count that cannot run out of memory
  fi

  if [[ "${ARVO_JOBS:-}" =~ ^[0-9]+$ ]] && (( ARVO_JOBS > 0 && ARVO_JOBS < jobs )); then
    jobs=${ARVO_JOBS}
  fi
  (( jobs > cores )) && jobs=${cores}
  (( jobs < 1 )) && jobs=1
  echo "${jobs}"
}

# arvo_shared_jobs <gigabytes per job of A> <most jobs of A> <gigabytes per job of B> <most jobs of B>
# For two builds that start at the same time and share the machine: prints their job counts,
# "A B", such that their jobs together fit MemAvailable, read once for both. The counts grow one
# job at a time, B's and A's in turn, each up to its most. A has at least one job; B has none
# when the memory does not hold one job of each (or there is no figure to go by), and must then
# wait for A to end.
arvo_shared_jobs() {
  local per_job_a="$1" most_a="$2" per_job_b="$3" most_b="$4"
  local available_kb a=1 b=1 grown=1 gb=$(( 1024 * 1024 ))
  available_kb=$(arvo_available_kb)
  if [[ -z "${available_kb}" ]] || (( (per_job_a + per_job_b) * gb > available_kb )); then
    echo "1 0"
    return 0
  fi
  while (( grown )); do
    grown=0
    if (( b < most_b && (a * per_job_a + (b + 1) * per_job_b) * gb <= available_kb )); then
      b=$(( b + 1 )); grown=1
    fi
    if (( a < most_a && ((a + 1) * per_job_a + b * per_job_b) * gb <= available_kb )); then
      a=$(( a + 1 )); grown=1
    fi
  done
  echo "${a} ${b}"
}
