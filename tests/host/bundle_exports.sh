#!/usr/bin/env bash
# The VST3 module offers a host its entry points and nothing else: no symbol of ours, of JUCE's or
# of a static library it links can bind to another plug-in in the same process. It is also marked
# never to be unmapped, and holds no symbol that would make the dynamic loader keep it for a
# reason of its own (STB_GNU_UNIQUE).
#   bundle_exports.sh <the module's .so>
set -euo pipefail
module="$1"
expected=$'GetPluginFactory\nModuleEntry\nModuleExit'
exported=$(nm -D --defined-only "${module}" | awk '{ print $NF }' | sort)
if [[ "${exported}" != "${expected}" ]]; then
  echo "FAILED: ${module} exports more or less than its entry points:"
  diff <(echo "${expected}") <(echo "${exported}") | head -40
  exit 1
fi
if ! readelf -d "${module}" | grep -q 'Flags:.*NODELETE'; then
  echo "FAILED: ${module} is not marked never to be unloaded (NODELETE)"
  exit 1
fi
unique=$(readelf --dyn-syms -W "${module}" | grep -c ' UNIQUE ' || true)
if (( unique != 0 )); then
  echo "FAILED: ${module} has ${unique} STB_GNU_UNIQUE symbols"
  exit 1
fi
echo "${module}: exports GetPluginFactory, ModuleEntry and ModuleExit only; NODELETE"
