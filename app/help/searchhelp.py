"""Searches the built help file's full-text index as the viewer's search does (chmlib),
and checks that each word finds its page. Run as: python3 searchhelp.py <plombinki.chm>"""
import sys

import chm.chm

# A word of each page, as a user would look for it (the index holds words of ASCII
# letters: chmcmd ends a word at a Polish letter).
EXPECTED = [
    ("rejestr", "main.html"),
    ("PLOMBINKA", "editor.html"),
    ("Ctrl", "protocols.html"),
    ("kopii", "printlist.html"),
    ("kosza", "options.html"),
    ("Code", "designer.html"),
    ("Page1", "designer.html"),
    ("wersja", "about.html"),
]


def main():
    help_file = chm.chm.CHMFile()
    if not help_file.LoadCHM(sys.argv[1]):
        sys.exit(f"cannot open {sys.argv[1]}")
    if not help_file.IsSearchable():
        sys.exit("the help file has no full-text index")
    failures = []
    for word, page in EXPECTED:
        found, hits = help_file.Search(word.encode("cp1250"), 1, 0)
        pages = sorted(path.decode("cp1250").rsplit("/", 1)[-1] for path in hits.values())
        if not found or page not in pages:
            failures.append(f'"{word}" finds {pages or "nothing"}, not {page}')
        else:
            print(f'"{word}" -> {pages}')
    found, hits = help_file.Search(b"xyzzyq", 1, 0)
    if hits:
        failures.append(f'a word of no page finds {hits}')
    if failures:
        sys.exit("help file search:\n  " + "\n  ".join(failures))


main()
