# What Windows reads of vitrascope.scr before it runs it: the version its
# Properties show, the name the Screen Saver Settings list gives it (string
# 1), and the application manifest (type 24, id 1), read through the
# system's own calls (ResourceProbe) and, for the manifest, once more
# straight from the file's resource table (wrestool). The manifest must be
# well-formed XML with every setting in its schema's namespace.
source "$(dirname "$0")/common.sh"
: "${VITRASCOPE_VERSION:?set by CTest}"

command -v xmllint >/dev/null || fail "xmllint is missing (scripts/setup.sh installs libxml2-utils)"
command -v wrestool >/dev/null || fail "wrestool is missing (scripts/setup.sh --windows installs icoutils)"

manifest="$work/manifest.xml"
read_out=$(wine "$RESOURCE_PROBE" "$(winepath -w "$VITRASCOPE_SCR")" "$(winepath -w "$manifest")" |
           tr -d '\r') || fail "ResourceProbe could not read the file: $read_out"
echo "$read_out"

# The binary version has four parts: 1.0 is 1.0.0.0.
IFS=. read -r -a parts <<<"$VITRASCOPE_VERSION"
while [ ${#parts[@]} -lt 4 ]; do parts+=(0); done
four_part=$(IFS=.; echo "${parts[*]}")

expected_lines=(
  $'string-1\tVitrascope'
  $'file-version\t'"$four_part"
  $'product-version\t'"$four_part"
  $'translation\t040904B0'
  $'CompanyName\tThe Vitrascope developers'
  $'FileDescription\tVitrascope'
  $'FileVersion\t'"$VITRASCOPE_VERSION"
  $'LegalCopyright\tCopyright 2026 The Vitrascope developers'
  $'OriginalFilename\tvitrascope.scr'
  $'ProductName\tVitrascope'
  $'ProductVersion\t'"$VITRASCOPE_VERSION"
)
for line in "${expected_lines[@]}"; do
  echo "$read_out" | grep -q -x -F "$line" || fail "expected \"$line\""
done

# The same bytes under type 24, name 1, read from the file itself.
wrestool -l "$VITRASCOPE_SCR"
wrestool -x --raw --type=24 --name=1 "$VITRASCOPE_SCR" >"$work/manifest-wrestool.xml"
cmp "$manifest" "$work/manifest-wrestool.xml" || fail "wrestool reads another manifest"
[ "$(wrestool -l --type=24 "$VITRASCOPE_SCR" | wc -l)" = 1 ] || fail "more than one manifest"

xmllint --noout "$manifest" || fail "the manifest is not well-formed XML"

# element NAME NAMESPACE: an XPath step for that element in that namespace.
element() { echo "*[local-name()='$1' and namespace-uri()='$2']"; }
v1=urn:schemas-microsoft-com:asm.v1
v3=urn:schemas-microsoft-com:asm.v3
compat=urn:schemas-microsoft-com:compatibility.v1
assembly="/$(element assembly $v1)"
settings="$assembly/$(element application $v3)/$(element windowsSettings $v3)"
controls="$assembly/$(element dependency $v1)/$(element dependentAssembly $v1)/$(element assemblyIdentity $v1)"
level="$assembly/$(element trustInfo $v3)/$(element security $v3)/$(element requestedPrivileges $v3)/$(element requestedExecutionLevel $v3)"
systems="$assembly/$(element compatibility $compat)/$(element application $compat)/$(element supportedOS $compat)"

# XPath <TAB> expected value.
checks=(
  "$assembly/@manifestVersion"$'\t'"1.0"
  "$assembly/$(element assemblyIdentity $v1)/@version"$'\t'"$four_part"
  "$assembly/$(element assemblyIdentity $v1)/@type"$'\t'"win32"
  "$settings/$(element dpiAwareness http://schemas.microsoft.com/SMI/2016/WindowsSettings)"$'\t'"PerMonitorV2"
  "$settings/$(element dpiAware http://schemas.microsoft.com/SMI/2005/WindowsSettings)"$'\t'"true/pm"
  "$controls/@type"$'\t'"win32"
  "$controls/@name"$'\t'"Microsoft.Windows.Common-Controls"
  "$controls/@version"$'\t'"6.0.0.0"
  "$controls/@publicKeyToken"$'\t'"6595b64144ccf1df"
  "$level/@level"$'\t'"asInvoker"
  "$level/@uiAccess"$'\t'"false"
  # Windows 7, 8, 8.1, and 10 and 11 share one id.
  "count($systems)"$'\t'"4"
  "count($systems[@Id='{35138b9a-5d96-4fbd-8e2d-a2440225f93a}'])"$'\t'"1"
  "count($systems[@Id='{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}'])"$'\t'"1"
  "count($systems[@Id='{1f676c76-80e1-4239-95bb-83d0f6d0da78}'])"$'\t'"1"
  "count($systems[@Id='{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'])"$'\t'"1"
)
for check in "${checks[@]}"; do
  path=${check%%$'\t'*}
  expected=${check#*$'\t'}
  case "$path" in
    count\(*) query=$path ;;
    *) query="string($path)" ;;
  esac
  value=$(xmllint --xpath "$query" "$manifest")
  [ "$value" = "$expected" ] || fail "$path is \"$value\", expected \"$expected\""
done
architecture=$(xmllint --xpath "string($controls/@processorArchitecture)" "$manifest")
case "$architecture" in
  x86 | "*") ;;
  *) fail "the common controls are asked for on \"$architecture\", not x86" ;;
esac
echo "PASS: string 1, the version resource and the manifest as Windows reads them"
