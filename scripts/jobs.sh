# Sourced by the build and test scripts: how many compilers may run at once.
#
# A compiler instrumented with AddressSanitizer needs well over a gigabyte for JUCE's larger
# sources, so one job per core runs a loaded 16-core machine out of memory and the kernel kills
# the compiler. The job count is bounded by the memory available now.

# arvo_jobs <gigabytes per job>
# Prints MemAvailable / (gigabytes per job), at least 1 and at most the number of cores. An
# ARVO_JOBS set by the caller is an upper bound, never a licence to exceed the memory.
# ARVO_MEMINFO names the file to read in place of /proc/meminfo (tests use it).
arvo_jobs() {
  local per_job_gb="$1"
  local cores available_kb jobs
  cores=$(nproc)
  available_kb=$(awk '/^MemAvailable:/ { print $2; exit }' "${ARVO_MEMINFO:-/proc/meminfo}" 2>/dev/null || true)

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
