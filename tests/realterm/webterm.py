"""xterm.js in a headless browser, for the real-terminal test and its benchmark.

WebConsole runs web/console.js: a small server that joins an xterm.js page to a program in a
pseudo-terminal, and Debian's Chromium showing the page. Keys go in as the browser's key
events, and the screen is read off xterm.js's buffer. ExpectedScreen is the form as the
sysop must see it, from the tests' own model of the form (the expected_screen program).
"""

import json
import os
import select
import shutil
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WEB = os.path.join(HERE, "web")
CHROMIUM = "/usr/bin/chromium"


def missing_parts():
    """What the console needs and this machine lacks, as a sentence, or None."""
    missing = [p for p in ("node",) if shutil.which(p) is None]
    if not os.access(os.environ.get("CHROMIUM", CHROMIUM), os.X_OK):
        missing.append("chromium")
    if not os.path.isdir(os.path.join(WEB, "node_modules")):
        missing.append(f"the page's npm packages (npm ci in {os.path.relpath(WEB)})")
    return ", ".join(missing) or None


class ConsoleError(Exception):
    pass


class WebConsole:
    """One browser and one server for many runs; one page and one program at a time."""

    def __init__(self, workdir):
        self.log_path = os.path.join(workdir, "chromium.log")
        self.process = subprocess.Popen(
            ["node", os.path.join(WEB, "console.js"), self.log_path], cwd=WEB,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, start_new_session=True)

    def request(self, op, timeout=30, **fields):
        self.process.stdin.write((json.dumps(dict(op=op, **fields)) + "\n").encode())
        self.process.stdin.flush()
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline() if ready else b""
        if not line:
            raise ConsoleError(f"no answer to {op} from the browser console in {timeout} s "
                               f"(the browser's output: {self.log_path})")
        answer = json.loads(line)
        if "error" in answer:
            raise ConsoleError(f"{op}: {answer['error']}")
        return answer["ok"]

    def open(self, argv, cwd, env, watch=None):
        """The page, then `argv` in a pseudo-terminal of 80x25 joined to it; `watch` (as for
        watch()) is armed before the program starts."""
        return self.request("open", argv=argv, cwd=cwd, env=env, watch=watch)

    def watch(self, kind, arg):
        """Notes the moment xterm.js has parsed output that shows `arg`: a text anywhere
        ("text"), or whole rows and the cursor ("screen", {"rows": [...], "cursor": [y, x]})."""
        self.request("watch", kind=kind, arg=arg)

    def marks(self):
        """The page's times in milliseconds: "requested" (the program asked for), "keyDown"
        (the last key down), "seen" (the watched output parsed), or None."""
        return self.request("marks")

    def key(self, name):
        self.request("key", name=name)

    def screen(self):
        return self.request("screen")

    def close(self):
        self.request("close")

    def stop(self):
        try:
            self.request("quit", timeout=1)
        except (ConsoleError, OSError, ValueError):
            pass
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()


# The palette number a terminal takes for each PC colour: the PC swaps blue and red, and
# cyan and brown, against the ANSI order; the bright colours are 8-15 in both.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def palette_number(pc_colour):
    return ANSI_OF_PC[pc_colour & 7] + (pc_colour & 8)


class ExpectedScreen:
    """The form showing given field texts, and where the cursor stands in a field."""

    def __init__(self, program):
        self.program = program
        self.cache = {}
        self.fields = self._run([])["fields"]

    def _run(self, texts):
        result = subprocess.run([self.program, *[t.encode("cp437") for t in texts]],
                                capture_output=True, check=True)
        return json.loads(result.stdout)

    def form(self, texts):
        key = tuple(texts)
        if key not in self.cache:
            self.cache[key] = self._run(texts)
        return self.cache[key]

    def cursor(self, field, position):
        row, column, _ = self.fields[field]
        return [row - 1, column - 1 + position]


def screen_differences(state, expected, cursor, most=8):
    """The cells of xterm.js's screen that differ from the expected form (glyph, foreground
    unless the glyph is a blank, background), and a misplaced cursor; empty if none."""
    problems = []
    if state.get("scrolled"):
        problems.append(f"the screen scrolled by {state['scrolled']} lines")
    for y in range(25):
        for x in range(80):
            glyph = state["rows"][y][x] if x < len(state["rows"][y]) else "?"
            want = expected["glyphs"][y][x]
            fg, bg = state["foreground"][y][x], state["background"][y][x]
            want_fg = palette_number(expected["foreground"][y][x])
            want_bg = palette_number(expected["background"][y][x])
            if glyph != want or bg != want_bg or (want != " " and fg != want_fg):
                problems.append(f"row {y + 1} column {x + 1}: {glyph!r} in {fg} on {bg}, "
                                f"expected {want!r} in {want_fg} on {want_bg}")
    if len(problems) > most:
        problems[most:] = [f"and {len(problems) - most} more cells"]
    if state["cursor"] != cursor:
        problems.append(f"cursor at row {state['cursor'][0] + 1} column {state['cursor'][1] + 1}, "
                        f"expected row {cursor[0] + 1} column {cursor[1] + 1}")
    return problems


def screen_text(state):
    return "\n".join(row.rstrip() for row in state["rows"])


def wait_for_screen(console, expected, cursor, seconds):
    """Reads xterm.js's screen until it shows `expected`; the differences left at the
    deadline otherwise."""
    deadline = time.monotonic() + seconds
    delay = 0.001
    while True:
        state = console.screen()
        problems = screen_differences(state, expected, cursor)
        if not problems or time.monotonic() > deadline:
            return problems, state
        time.sleep(delay)
        delay = min(delay * 2, 0.02)
