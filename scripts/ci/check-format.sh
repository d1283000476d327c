#!/usr/bin/env bash
# Checks that every C++ file is as the project's .clang-format writes it, and that no shell script
# draws a shellcheck warning (a false positive is annotated where it stands, with why). Names each
# file that fails; changes nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/lib/install-deps.sh clang-format shellcheck git
status=0
mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h')
echo "Checking the format of ${#sources[@]} C++ files"
clang-format --dry-run -Werror "${sources[@]}" || status=1
# Every tracked file named as a shell script or starting as one (.ci/run).
scripts=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || head -n1 "$file" | grep -Eq '^#!(/usr/bin/env (ba)?sh|/bin/(ba)?sh)'; then
        scripts+=("$file")
    fi
done < <(git ls-files -z)
echo "Checking ${#scripts[@]} shell scripts"
shellcheck --severity=warning --external-sources "${scripts[@]}" || status=1
if [ "$status" -ne 0 ]; then
    echo "format and script checks: failed (clang-format -i FILE mends the format)" >&2
fi
exit "$status"
