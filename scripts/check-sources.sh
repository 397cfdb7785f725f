#!/bin/sh
# House rules the compiler cannot check. Run by CTest.
#  - The translation lookup is called as ::tr(...): inside a QObject subclass a bare tr() silently
#    resolves to QObject::tr, which returns the key untranslated.
#  - Deployment addresses are set when the client is built (CMake cache variables), never written in
#    the sources: no text in quotes that names the placeholder domains example.com, .net or .org.
#  - A key is written once in each shipped translation file: the later line would silently win, and
#    two people giving a new message the same free number would both see their own text in review.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
hits=$(grep -nE '(^|[^:A-Za-z0-9_.>])tr\(' --include='*.cpp' --include='*.h' -r \
    app core widgets git workfolder admin watcher tools platform | grep -v '^core/Translations\.')
if [ -n "$hits" ]; then
    echo "Call the translation lookup as ::tr(...):"
    echo "$hits"
    exit 1
fi
hits=$(grep -nE '"[^" ]*example\.(com|net|org)[^" ]*"' --include='*.cpp' --include='*.h' -r \
    app core widgets git workfolder admin watcher tools platform)
if [ -n "$hits" ]; then
    echo "Deployment addresses belong in CMake cache variables (see docs/deployment.md), not in the sources:"
    echo "$hits"
    exit 1
fi
for file in resources/translations/*.txt; do
    twice=$(sed -n 's/^\([^=#;][^=]*\)=.*/\1/p' "$file" | sort | uniq -d)
    if [ -n "$twice" ]; then
        echo "Keys written more than once in $file:"
        echo "$twice"
        exit 1
    fi
done
exit 0
