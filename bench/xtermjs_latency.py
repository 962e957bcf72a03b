#!/usr/bin/python3
"""Times the editor in xterm.js in a headless browser, as a sysop's browser console shows it.

    bench/xtermjs_latency.py --editor build/dezaridu --expected-screen \
        build/tests/realterm/expected_screen [--runs 15]

- First screen: from the page asking its server for the program (the WebSocket that starts
  it in a pseudo-terminal) to xterm.js having parsed the whole form with the cursor in
  field 1.
- Esc: from the browser's key-down event of Esc to xterm.js having parsed the editor's
  "Updating " line, which it shows the moment editing has ended. The editor waits 50 ms
  after a lone ESC for the rest of a sequence (xterm.js has no kitty keyboard protocol).

Both are the page's own clock (performance.now()). Needs what the real-terminal test's
browser console needs (tests/realterm/webterm.py): node, chromium and `npm ci` in
tests/realterm/web.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "realterm"))
import realterm  # noqa: E402
import webterm  # noqa: E402


def write_files(directory):
    for name, lines in (("MG.CFG", realterm.CONFIG_LINES), ("MG.TXT", realterm.COMMENT_LINES)):
        with open(os.path.join(directory, name), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("cp437"))


def measure_once(args, console, first_form, scratch):
    files = tempfile.mkdtemp(dir=scratch)
    write_files(files)
    env = {"PATH": "/usr/bin:/bin", "HOME": files, "LANG": "C.UTF-8", "TERM": "xterm-256color"}
    console.open([args.editor, "MG.CFG"], files, env, watch={"kind": "screen", "arg": first_form})
    pid = realterm.wait_until(lambda: realterm.find_editor(args.editor_name, files), 30,
                              "the editor to start")
    realterm.wait_until(lambda: realterm.waits_for_keys(pid) and console.marks()["seen"], 30,
                        "the form in xterm.js")
    marks = console.marks()
    first_screen = marks["seen"] - marks["requested"]
    console.watch("text", "Updating ")
    console.key("Escape")
    realterm.wait_until(lambda: console.marks()["seen"], 30, "the editor's Updating line")
    marks = console.marks()
    realterm.wait_until(lambda: console.screen()["exitCode"] is not None, 30,
                        "the editor to end")
    console.close()
    return first_screen, marks["seen"] - marks["keyDown"]


def report(name, values):
    values = sorted(values)
    print(f"{name:14} runs {len(values):3}  min {values[0]:6.1f} ms  "
          f"median {statistics.median(values):6.1f} ms  max {values[-1]:6.1f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--editor", required=True)
    parser.add_argument("--expected-screen", required=True)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    args.editor = os.path.abspath(args.editor)
    args.editor_name = os.path.basename(args.editor)[:15]
    if webterm.missing_parts():
        print(f"not installed: {webterm.missing_parts()}", file=sys.stderr)
        return 2

    expected = webterm.ExpectedScreen(os.path.abspath(args.expected_screen))
    form = realterm.Form()
    first_form = {"rows": expected.form(form.texts)["glyphs"], "cursor": expected.cursor(0, 0)}
    scratch = tempfile.mkdtemp(prefix="xtermjs-bench-")
    console = webterm.WebConsole(scratch)
    try:
        # One run first, untimed: the browser's first page loads its caches.
        measure_once(args, console, first_form, scratch)
        figures = [measure_once(args, console, first_form, scratch) for _ in range(args.runs)]
    finally:
        console.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    report("first screen", [f for f, _ in figures])
    report("Esc", [e for _, e in figures])
    return 0


if __name__ == "__main__":
    sys.exit(main())
