#!/bin/sh
# Fails when code under the given folder reaches into a library's internals: a
# detail namespace or header, a private member named through a member pointer or
# a using-declaration, the pointer-to-member operators that go with them, or a
# preprocessor test of a library's version that picks one code path or another.
# Such code holds only while the library's unwritten internals hold.
#   library_internals_scan.sh FOLDER
set -eu
folder=${1:?folder}
status=0

scan() {
	what=$1
	pattern=$2
	found=$(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.mm' \
		--include='*.c' "$pattern" "$folder" || true)
	if [ -n "$found" ]; then
		printf '%s:\n%s\n\n' "$what" "$found"
		status=1
	fi
}

scan "a library's detail namespace or header" \
	'(asio|beast|boost|json|urls|system)::detail\b|boost/[a-z_/]*detail/'
scan "a library's private member taken by its address" \
	'&[[:space:]]*([A-Za-z_][A-Za-z0-9_]*::)+[a-z][a-z0-9_]*_[[:space:]]*[,>)]'
scan "a library's protected or private member made reachable" \
	'using[[:space:]]+([A-Za-z_][A-Za-z0-9_<>]*::)+[a-z][a-z0-9_]*_[[:space:]]*;'
scan "a member reached through a pointer to it" \
	'[]A-Za-z0-9_)][[:space:]]*(\.|->)\*'
# A version macro has no other use in this code than a test, which may sit on a
# continued line of an #if.
scan "code chosen by a library's version" \
	'\b(BOOST_[A-Z_]*VERSION|OPENSSL_VERSION|GLIB_CHECK_VERSION|GLIB_(MAJOR|MINOR)_VERSION|GTK_CHECK_VERSION|GTK_(MAJOR|MINOR)_VERSION|WEBKIT_CHECK_VERSION|WEBKIT_(MAJOR|MINOR)_VERSION|MAC_OS_X_VERSION|__MAC_OS_X_VERSION)'

if [ "$status" -ne 0 ]; then
	echo "Use the libraries' public interfaces only." >&2
fi
exit "$status"
