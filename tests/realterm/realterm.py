#!/usr/bin/python3
"""The editor in real terminal emulators under Xvfb, typed at with real X key events.

Each terminal runs the editor on a small configuration file and comments file. A key script
that uses every kind of key is typed with xdotool (XTEST events to the focused window, as a
keyboard would), once ending with Ctrl-F10, once with Esc and once with Enter on the last
field. Both saved files are compared byte for byte with the files a model of the form gives
for the same keys. Keys a terminal cannot send are declared in its row of TERMINALS, which
is also what the README's terminal table is made from (--table).

    realterm.py --editor build/dezaridu --ci          # the terminals CI types at
    realterm.py --editor build/dezaridu mlterm pterm  # any of TERMINALS
    realterm.py --table                               # the README's table

The browser console (xtermjs) is xterm.js in a page of Debian's Chromium without a head
(webterm.py): the keys go in as the browser's key events, and after every key the screen is
read off xterm.js and checked cell by cell, glyphs, colours and cursor, against the form.

Keys are paced by the editor itself: the next key goes out only once the editor has read
the bytes of the last one and is back in its wait for input with no time limit (its
/proc entry), so no key is lost however slow the terminal or the machine.
"""

import argparse
import difflib
import os
import platform
import pwd
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import webterm

# ---------------------------------------------------------------------------------------------
# Key kinds: the columns of the terminal table.

KINDS = [
    ("arrows", "arrows"),
    ("home_end", "Home, End"),
    ("ins_del", "Ins, Del"),
    ("pgup_pgdn", "PgUp, PgDn"),
    ("ctrl_home_end", "Ctrl-Home, Ctrl-End"),
    ("ctrl_f3", "Ctrl-F3 clear"),
    ("ctrl_f4", "Ctrl-F4 copy"),
    ("ctrl_f5", "Ctrl-F5 paste"),
    ("ctrl_f10", "Ctrl-F10 end"),
    ("alt_r_o", "Alt-R, Alt-O"),
    ("ctrl_letters", "Ctrl-S, -D, -E, -X"),
    ("keypad", "keypad digits"),
    ("bs_enter_esc", "Backspace, Enter, Esc"),
]
KIND_NAMES = [kind for kind, _ in KINDS]

# What a terminal does with a kind of key. Every kind but those it sends nothing for is
# typed and checked; a note says what it takes (a mode the editor switches on, a setting).
NONE = "none"  # the terminal sends nothing for it: left out of the script
IGNORED = "ignored"  # it sends a form the editor takes for no key: typed, must do nothing

# Notes shared by several terminals.
NO_CTRL_F = ("No Ctrl-F keys: end editing with Enter on the last field (PgDn, then Enter) "
             "or with Esc; there is no clear, copy or paste.")
ALT_8BIT = ("Alt-letters come as 8-bit characters unless the program asks for ESC-prefixed "
            "ones, as the editor does while the form is up.")
ALT_OUTER = ("The multiplexer passes on the Alt-letters of the terminal around it, and the "
             "editor cannot ask that terminal for ESC-prefixed ones: xterm with Debian's "
             "defaults sends 8-bit characters. Set xterm's `metaSendsEscape` resource, or use "
             "Ctrl-S and Ctrl-X.")
PUTTY_SCO_BACKSPACE = ("With PuTTY's Backspace key set to Control-H (Terminal, Keyboard), as "
                       "here; with its default, Control-?, Backspace and Del send the same "
                       "byte, 127, and both act as Backspace.")
BROWSER_KEEPS = ("Web browsers keep Ctrl-F4 (close the tab) and Ctrl-F5 (reload the page) for "
                 "themselves, and VS Code binds them to its own commands: there is no copy or "
                 "paste of a field. Sent to the page all the same (the test does so through the "
                 "browser's DevTools protocol), xterm.js passes them on as xterm does, and they "
                 "work.")

# ---------------------------------------------------------------------------------------------
# The terminals. `argv` is the terminal's command line up to the command it runs; `keys` the
# kinds it sends nothing for; `notes` what a kind takes in it.

TERMINALS = {
    "xterm": dict(
        label="xterm 379, Debian's defaults",
        packages=["xterm"],
        argv=["xterm", "-geometry", "80x25", "-e"],
        notes={"alt_r_o": ALT_8BIT},
    ),
    "st": dict(
        label="st 0.9 (stterm)",
        packages=["stterm"],
        argv=["stterm", "-g", "80x25", "-e"],
        notes={kind: "st sends these in the usual forms only in keypad transmit mode, which "
                     "the editor switches on while the form is up."
               for kind in ("ins_del", "ctrl_home_end")},
    ),
    "kitty": dict(
        label="kitty 0.26",
        packages=["kitty"],
        argv=["kitty", "--config", "NONE", "-o", "initial_window_width=80c",
              "-o", "initial_window_height=25c", "-o", "remember_window_size=no",
              "-o", "placement_strategy=top-left"],
        env={"LIBGL_ALWAYS_SOFTWARE": "1"},
        notes={"bs_enter_esc": "The terminal speaks the kitty keyboard protocol, which the editor "
                                "switches on: Esc acts at once, with no wait."},
    ),
    "xfce4-terminal": dict(
        label="xfce4-terminal 1.0 (VTE 0.70)",
        packages=["xfce4-terminal", "dbus-daemon"],
        argv=["xfce4-terminal", "--disable-server", "--geometry", "80x25", "-x"],
        session_bus=True,
    ),
    "alacritty": dict(
        label="alacritty 0.11",
        packages=["alacritty"],
        argv=["alacritty", "-o", "window.dimensions.columns=80",
              "-o", "window.dimensions.lines=25", "-e"],
        env={"LIBGL_ALWAYS_SOFTWARE": "1"},
    ),
    "urxvt": dict(
        label="rxvt-unicode 9.30",
        packages=["rxvt-unicode"],
        argv=["urxvt", "-geometry", "80x25", "-e"],
    ),
    "konsole": dict(
        label="Konsole 22.12",
        packages=["konsole", "dbus-daemon"],
        argv=["konsole", "--nofork", "--separate", "-p", "TerminalColumns=80",
              "-p", "TerminalRows=25", "-e"],
        session_bus=True,
    ),
    "mlterm": dict(
        label="mlterm 3.9",
        packages=["mlterm"],
        argv=["mlterm", "-g", "80x25", "-e"],
        keys={"ctrl_f3": NONE, "ctrl_f4": NONE},
        notes={"alt_r_o": ALT_8BIT},
    ),
    "pterm": dict(
        label='PuTTY\'s pterm 0.78, function keys "Xterm 216+"',
        packages=["pterm"],
        argv=["pterm", "-geometry", "80x25", "-e"],
        # The setting keeps its historical name; 6 is "Xterm 216+", the only mode in which
        # the Ctrl-F keys are not sent as plain F-keys.
        putty_settings={"LinuxFunctionKeys": "6"},
        keys={"ctrl_home_end": NONE},
    ),
    "pterm-default": dict(
        label="PuTTY's pterm 0.78, default keyboard",
        packages=["pterm"],
        argv=["pterm", "-geometry", "80x25", "-e"],
        # The Ctrl-F keys come as the plain F-keys, which the editor must ignore.
        keys={"ctrl_home_end": NONE, "ctrl_f3": IGNORED, "ctrl_f4": IGNORED,
              "ctrl_f5": IGNORED, "ctrl_f10": IGNORED},
        notes={"ctrl_f10": NO_CTRL_F + ' Set PuTTY\'s function keys to "Xterm 216+" (Terminal, '
                                      'Keyboard) for the Ctrl-F keys.'},
    ),
    "pterm-sco": dict(
        label='PuTTY\'s pterm 0.78, function keys "SCO"',
        packages=["pterm"],
        argv=["pterm", "-geometry", "80x25", "-e"],
        # 5 is "SCO": Ins, Home, End, PgUp, PgDn as `CSI L H F I G`, the F-keys as `CSI M`
        # to `CSI X` and the Ctrl-F keys as `CSI k` to `CSI v`, told apart by the terminal's
        # entry (TERM putty-sco). Backspace as Control-H, which PuTTY also makes the pty's
        # erase character: Del's 127 is then Delete.
        putty_settings={"LinuxFunctionKeys": "5", "TerminalType": "putty-sco",
                        "BackspaceIsDelete": "0"},
        keys={"ctrl_home_end": NONE},
        notes={"ins_del": PUTTY_SCO_BACKSPACE},
    ),
    "tmux": dict(
        label="tmux 3.3a inside xterm",
        packages=["xterm", "tmux"],
        argv=["xterm", "-geometry", "80x25", "-e", "tmux", "-S", "{home}/tmux.socket", "-f",
              "{home}/tmux.conf", "new-session"],
        files={"tmux.conf": "set -g status off\n"},
        keys={"alt_r_o": IGNORED},  # 8-bit characters from the xterm around it
        notes={"alt_r_o": ALT_OUTER,
               "bs_enter_esc": "Esc arrives after tmux's `escape-time` (500 ms before tmux 3.5, "
                               "10 ms since; `set -sg escape-time 10` in `~/.tmux.conf`)."},
    ),
    "screen": dict(
        label="GNU screen 4.9 inside xterm",
        packages=["xterm", "screen"],
        argv=["xterm", "-geometry", "80x25", "-e", "screen", "-c", "{home}/screenrc"],
        files={"screenrc": "startup_message off\n"},
        env={"SCREENDIR": "{home}/screens"},
        keys={"alt_r_o": IGNORED},  # 8-bit characters from the xterm around it
        notes={"alt_r_o": ALT_OUTER,
               "bs_enter_esc": "Esc arrives after screen's `maptimeout` (300 ms)."},
    ),
    "xtermjs": dict(
        label="xterm.js consoles (Proxmox VE, Cockpit, ttyd, VS Code)",
        packages=["chromium", "nodejs"],
        # Not an X program: xterm.js in Chromium without a head, the keys as the browser's
        # key events (webterm.py), the screen read off xterm.js cell by cell.
        web=True,
        argv=[],
        env={"TERM": "xterm-256color"},  # what the consoles' servers set
        # The browser keeps them, but they reach a page when they are sent to it: typed.
        keys={"ctrl_f4": NONE, "ctrl_f5": NONE},
        type_anyway=["ctrl_f4", "ctrl_f5"],
        notes={"ctrl_f4": BROWSER_KEEPS, "ctrl_f5": BROWSER_KEEPS},
    ),
}

# The packages each run needs besides the terminals' own.
BASE_PACKAGES = ["xvfb", "xdotool"]

# ---------------------------------------------------------------------------------------------
# The starting files, and the form's fields as the editor lays them out.

CONFIG_LINES = ["C:\\BBS\\DOORS\\MG.DAT", "Riverside BBS", "John", "Doe", "5", "100", "BANKRUPT"]
COMMENT_LINES = ["You beat the house!", "A fine hand.", "The deck loves you.", "Winner!",
                 "Drinks are on you.", "Busted.", "The joker bites.", "Try again tomorrow.",
                 "Out of luck.", "Too bad."]
WIDTHS = [40, 40, 20, 20, 3, 3, 1] + [55] * 10
DIGIT_FIELDS = {4, 5}  # zero-based
ESCAPE_LOCKED = {3}

# ---------------------------------------------------------------------------------------------
# The key script: (kind, xdotool key name, what the form does). Typed characters are their
# own keys; the model's operation names follow the form's keys.

CHAR_KEYS = {" ": "space", "!": "exclam", ":": "colon"}


def typed(kind, text):
    return [(kind, CHAR_KEYS.get(c, c), ("type", c)) for c in text]


SCRIPT = (
    [("home_end", "End", "end")] + typed("typing", "x")
    + [("home_end", "Home", "home")] + typed("typing", "D")
    + [("arrows", "Down", "down"), ("ins_del", "Insert", "ins")] + typed("typing", "Old ")
    + [("ins_del", "Insert", "ins"), ("ctrl_home_end", "ctrl+End", "ctrl_end")]
    + typed("typing", "!")
    + [("ctrl_home_end", "ctrl+Home", "ctrl_home"), ("ins_del", "Delete", "del"),
       ("arrows", "Right", "right"), ("arrows", "Right", "right"),
       ("bs_enter_esc", "BackSpace", "bs"), ("arrows", "Left", "left")]
    + typed("typing", "N")
    + [("arrows", "Down", "down"), ("ctrl_f4", "ctrl+F4", "copy"), ("arrows", "Down", "down"),
       ("ctrl_f5", "ctrl+F5", "paste"),
       # Esc in the sysop's last name only beeps.
       ("bs_enter_esc", "Escape", "esc"),
       ("arrows", "Down", "down"), ("ctrl_f3", "ctrl+F3", "clear"),
       ("keypad", "KP_4", ("type", "4")), ("keypad", "KP_2", ("type", "2"))]
    # A letter in a number field beeps and changes nothing.
    + typed("typing", "x")
    + [("ctrl_letters", "ctrl+x", "down"), ("home_end", "End", "end")] + typed("typing", "7")
    + [("ctrl_letters", "ctrl+s", "left")] + typed("typing", "9")
    + [("ctrl_letters", "ctrl+x", "down")] + typed("typing", "n")
    + [("ctrl_letters", "ctrl+e", "up"), ("alt_r_o", "alt+o", "down"), ("alt_r_o", "alt+o", "down"),
       ("ctrl_letters", "ctrl+d", "right"), ("ctrl_letters", "ctrl+d", "right"),
       ("alt_r_o", "alt+r", "left")]
    + typed("typing", "U")
    + [("pgup_pgdn", "Next", "pgdn")] + typed("typing", "W")
    + [("pgup_pgdn", "Prior", "pgup"), ("arrows", "Up", "up"), ("bs_enter_esc", "Return", "enter")]
    + typed("typing", "Z")
)

ENDINGS = {
    "ctrl-f10": [("ctrl_f10", "ctrl+F10", "f10")],
    "esc": [("bs_enter_esc", "Escape", "esc")],
    "enter": [("pgup_pgdn", "Next", "pgdn"), ("bs_enter_esc", "Return", "enter")],
}


class Form:
    """The form's fields and cursor, as the editor keeps them while editing."""

    def __init__(self):
        values = CONFIG_LINES[:6] + [CONFIG_LINES[6][:1]] + COMMENT_LINES
        self.texts = [v[:w].ljust(w) for v, w in zip(values, WIDTHS)]
        self.field, self.pos, self.insert, self.clipboard = 0, 0, False, ""
        self.ended = None  # "normal" or "escape"

    def apply(self, op):
        last = len(self.texts) - 1
        width = WIDTHS[self.field]
        text = self.texts[self.field]
        if isinstance(op, tuple):
            c = op[1]
            if self.field in DIGIT_FIELDS and not (c == " " or c.isdigit()):
                return
            if self.insert:
                text = (text[:self.pos] + c + text[self.pos:])[:width]
            else:
                text = text[:self.pos] + c + text[self.pos + 1:]
            self.texts[self.field] = text
            self.pos = min(self.pos + 1, width - 1)
        elif op in ("up", "down", "pgup", "pgdn"):
            self.field = {"up": max(self.field - 1, 0), "down": min(self.field + 1, last),
                          "pgup": 0, "pgdn": last}[op]
            self.pos = 0
        elif op == "left":
            self.pos = max(self.pos - 1, 0)
        elif op == "right":
            self.pos = min(self.pos + 1, width - 1)
        elif op == "end":
            blank_free = len(text.rstrip(" "))
            self.pos = width - 1 if blank_free == 0 else min(blank_free, width - 1)
        elif op == "home":
            blank_free = len(text.lstrip(" "))
            self.pos = 0 if len(text.rstrip(" ")) == 0 else max(width - blank_free, 0)
        elif op == "nothing":
            pass
        elif op == "ctrl_home":
            self.pos = 0
        elif op == "ctrl_end":
            self.pos = width - 1
        elif op == "ins":
            self.insert = not self.insert
        elif op in ("del", "bs"):
            if op == "bs":
                if self.pos == 0:
                    return
                self.pos -= 1
            self.texts[self.field] = text[:self.pos] + text[self.pos + 1:width] + " "
        elif op == "clear":
            self.texts[self.field], self.pos = " " * width, 0
        elif op == "copy":
            self.clipboard = text
        elif op == "paste":
            # The editor fits the clipboard to the field's width as it pastes.
            self.texts[self.field] = self.clipboard[:width].ljust(width)
        elif op == "enter":
            if self.field == last:
                self.ended = "normal"
            else:
                self.field, self.pos = self.field + 1, 0
        elif op == "f10":
            self.ended = "normal"
        elif op == "esc":
            if self.field not in ESCAPE_LOCKED:
                self.ended = "escape"
        else:
            raise ValueError(op)

    def saved_files(self):
        """The two files as the editor writes them once editing has ended."""
        texts = list(self.texts)
        if self.ended == "normal":
            texts = [t.replace("\0", " ").rstrip(" ") for t in texts]
        config = texts[:6] + ["BANKRUPT" if texts[6] == "B" else "NOBANKRUPT"]
        comments = texts[7:] if texts[7] else COMMENT_LINES
        crlf = lambda lines: "".join(line + "\r\n" for line in lines).encode("cp437")
        return crlf(config), crlf(comments)


def script_for(terminal, ending, typed_anyway=()):
    """The steps typed in `terminal`: the script less the kinds the terminal sends nothing
    for, with the kinds it sends in a form the editor ignores expected to do nothing."""
    states = TERMINALS[terminal].get("keys", {})
    states = {kind: state for kind, state in states.items() if kind not in typed_anyway}
    last_kind = ENDINGS[ending][-1][0]
    if states.get(last_kind) in (NONE, IGNORED):
        return None, set()  # this ending cannot be typed here
    steps = [(kind, name, "nothing" if states.get(kind) == IGNORED else op)
             for kind, name, op in SCRIPT + ENDINGS[ending] if states.get(kind) != NONE]
    return steps, {kind for kind, state in states.items() if state == NONE}


def expected_files(steps):
    form = Form()
    for _, _, op in steps:
        form.apply(op)
        if form.ended:
            break
    assert form.ended, "the key script does not end editing"
    return form.saved_files()


# ---------------------------------------------------------------------------------------------
# Watching the editor from outside: its /proc entry.

# The numbers of poll and ppoll, as /proc/PID/syscall shows them.
POLL_SYSCALLS = {"x86_64": {"7": "poll", "271": "ppoll"},
                 "aarch64": {"73": "ppoll"}}.get(platform.machine(), {})


def find_editor(name, directory):
    """The process id of the editor running in `directory`, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                if f.read().strip() != name:
                    continue
            if os.readlink(f"/proc/{entry}/cwd") == directory:
                return int(entry)
        except OSError:
            continue
    return None


def bytes_read(pid):
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    raise OSError("no rchar")


def waits_for_keys(pid):
    """True while the editor sleeps in its wait for input with no time limit: it has acted
    on every byte it read, and no lone ESC is waiting to be decided."""
    with open(f"/proc/{pid}/stat") as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    if state != "S":
        return False
    with open(f"/proc/{pid}/syscall") as f:
        fields = f.read().split()
    if not fields or fields[0] not in POLL_SYSCALLS:
        return False
    if POLL_SYSCALLS[fields[0]] == "poll":
        return int(fields[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF  # a timeout of -1
    return fields[3] == "0x0"  # ppoll with no timespec


class EndWatch(threading.Thread):
    """Notes when the editor reads the last key and when it has ended, looking about every
    half millisecond: the figures of how long the last key takes to end editing."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.before = pid, bytes_read(pid)
        self.read_at = self.ended_at = None
        self.stop = False

    def run(self):
        while not self.stop:
            now = time.monotonic()
            try:
                if self.read_at is None and bytes_read(self.pid) > self.before:
                    self.read_at = now
                with open(f"/proc/{self.pid}/stat") as f:
                    ended = f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except OSError:
                ended = True
            if ended:
                self.ended_at = now
                return
            time.sleep(0.0005)


class Failure(Exception):
    pass


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    delay = 0.001
    while True:
        try:
            value = condition()
        except (OSError, IndexError):
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {seconds} s waiting for {what}")
        time.sleep(delay)
        delay = min(delay * 2, 0.02)


# ---------------------------------------------------------------------------------------------
# One X server for the whole run, and one terminal per run of the editor.

SCREEN = (1280, 1024)
SCREEN_AREA = SCREEN[0] * SCREEN[1]


class XServer:
    def __init__(self, workdir):
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(workdir, "xvfb.log"), "wb")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start: " + open(self.log.name).read())
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def xdotool(display, *args):
    env = {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    result = subprocess.run(["xdotool", *args], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


def top_window(display):
    """The terminal's window: with no window manager, the largest mapped top-level window
    but the root window."""
    out = xdotool(display, "search", "--onlyvisible", "--maxdepth", "1", "--name", "")
    best, best_area = None, 0
    for window in out.split():
        geometry = xdotool(display, "getwindowgeometry", window)
        size = re.search(r"Geometry: (\d+)x(\d+)", geometry)
        area = int(size.group(1)) * int(size.group(2)) if size else 0
        if area > best_area and area < SCREEN_AREA:
            best, best_area = window, area
    return best


def ready_window(display):
    window = top_window(display)
    if window is None:
        return None
    xdotool(display, "windowfocus", "--sync", window)
    return window if xdotool(display, "getwindowfocus").strip() == window else None


class Run:
    """The editor in one terminal, typed at with one key script."""

    def __init__(self, args, xserver, terminal, ending):
        self.args, self.x, self.terminal, self.ending = args, xserver, terminal, ending
        self.setup = TERMINALS[terminal]
        self.dir = tempfile.mkdtemp(prefix=f"realterm-{terminal}-{ending}-", dir=args.workdir)
        self.home = os.path.join(self.dir, "home")
        self.files = os.path.join(self.dir, "files")
        os.makedirs(self.home, mode=0o700)
        os.makedirs(self.files)
        self.end_latency = None  # (from the press, from the editor's read) in seconds
        self.lingered = False  # the terminal stayed open after the editor had ended

    def prepare(self):
        with open(os.path.join(self.files, "MG.CFG"), "wb") as f:
            f.write("".join(line + "\r\n" for line in CONFIG_LINES).encode("cp437"))
        with open(os.path.join(self.files, "MG.TXT"), "wb") as f:
            f.write("".join(line + "\r\n" for line in COMMENT_LINES).encode("cp437"))
        for name, content in self.setup.get("files", {}).items():
            with open(os.path.join(self.home, name), "w") as f:
                f.write(content)
        if "putty_settings" in self.setup:
            sessions = os.path.join(self.home, ".putty", "sessions")
            os.makedirs(sessions)
            with open(os.path.join(sessions, "Default%20Settings"), "w") as f:
                for key, value in self.setup["putty_settings"].items():
                    f.write(f"{key}={value}\n")
        if "SCREENDIR" in self.setup.get("env", {}):
            os.makedirs(os.path.join(self.home, "screens"), mode=0o700)

    def command(self):
        # The editor's status goes to a file: the terminal closes when the editor ends.
        script = 'cd "$1" && "$2" MG.CFG; echo $? > "$3"'
        inner = ["sh", "-c", script, "sh", self.files, self.args.editor,
                 os.path.join(self.dir, "status")]
        argv = [a.replace("{home}", self.home) for a in self.setup["argv"]] + inner
        if self.setup.get("session_bus"):
            argv = ["dbus-run-session", "--"] + argv
        return argv

    def environment(self):
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        # A clean environment: nothing of the caller's desktop, terminal or locale leaks in.
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.home,
               "USER": pwd.getpwuid(os.getuid()).pw_name, "LANG": "C.UTF-8",
               "XDG_RUNTIME_DIR": runtime, "SHELL": "/bin/sh", "NO_AT_BRIDGE": "1"}
        if self.x:
            env["DISPLAY"] = self.x.display
        for key, value in self.setup.get("env", {}).items():
            env[key] = value.replace("{home}", self.home)
        return env

    # How a terminal is started, typed at and stopped: an X terminal's here, the browser
    # console's in WebRun.

    def start(self):
        self.log = open(os.path.join(self.dir, "terminal.log"), "wb")
        self.process = subprocess.Popen(self.command(), env=self.environment(), cwd=self.home,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=self.log, start_new_session=True)

    def wait_ready(self, pid):
        wait_until(lambda: ready_window(self.x.display), self.args.start_timeout,
                   "the terminal's window to take the keyboard")

    def press(self, name):
        xdotool(self.x.display, "key", "--clearmodifiers", name)

    def press_last(self, name):
        # The key goes down within this xdotool run, and is let go only after it, so that
        # the press is known to within one short run of xdotool.
        xdotool(self.x.display, "keydown", name)
        xdotool(self.x.display, "keyup", name)

    def closed(self):
        return self.process.poll() is not None

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        try:
            os.killpg(self.process.pid, signal.SIGKILL)  # helpers it left behind
        except ProcessLookupError:
            pass
        self.log.close()

    def after_key(self, name, op):
        """Called once the editor has acted on a key of the script."""

    def send(self, pid, name):
        before = bytes_read(pid)
        self.press(name)
        wait_until(lambda: bytes_read(pid) > before, self.args.key_timeout,
                   f"the editor to read key {name} (does the terminal send anything for it?)")
        wait_until(lambda: waits_for_keys(pid), self.args.key_timeout,
                   f"the editor to act on key {name}")

    def execute(self, steps):
        self.prepare()
        self.start()
        try:
            pid = wait_until(lambda: find_editor(self.args.editor_name, self.files),
                             self.args.start_timeout, "the editor to start in the terminal")
            wait_until(lambda: waits_for_keys(pid), self.args.start_timeout,
                       "the editor to wait for the first key")
            self.wait_ready(pid)
            for _, name, op in steps[:-1]:
                self.send(pid, name)
                self.after_key(name, op)
            last = steps[-1][1]
            watch = EndWatch(pid)
            watch.start()
            pressed = time.monotonic()
            self.press_last(last)
            watch.join(self.args.key_timeout)
            watch.stop = True
            if watch.ended_at is None:
                raise Failure(f"timed out after {self.args.key_timeout} s waiting for the "
                              f"editor to end after {last}")
            if watch.read_at is not None:
                self.end_latency = (watch.ended_at - pressed, watch.ended_at - watch.read_at)
            # The editor has ended and its status is written: a terminal that then stays open
            # (mlterm, once, on a loaded machine) is the emulator's own matter, not the
            # editor's. The run is judged by the status and the files, and says so.
            try:
                wait_until(self.closed, self.args.close_timeout,
                           "the terminal to close after the editor ended")
            except Failure:
                self.lingered = True
        finally:
            self.stop()

    def check(self, steps):
        problems = []
        status_path = os.path.join(self.dir, "status")
        status = open(status_path).read().strip() if os.path.exists(status_path) else "none"
        if status != "0":
            problems.append(f"exit status {status}, expected 0")
        for name, expected in zip(["MG.CFG", "MG.TXT"], expected_files(steps)):
            actual = open(os.path.join(self.files, name), "rb").read()
            if actual != expected:
                diff = difflib.unified_diff(
                    [repr(l) for l in expected.decode("cp437").splitlines(keepends=True)],
                    [repr(l) for l in actual.decode("cp437").splitlines(keepends=True)],
                    f"expected {name}", f"saved {name}", lineterm="")
                problems.append("\n".join(diff))
        return problems


class WebRun(Run):
    """The editor in xterm.js in the browser console (webterm.py): the keys as the browser's
    key events and, after every key, xterm.js's screen checked cell by cell, glyphs and
    colours, and the cursor, against the form the model of the form says it must show."""

    def __init__(self, args, console, expected, terminal, ending):
        super().__init__(args, None, terminal, ending)
        self.console, self.expected = console, expected
        self.form = Form()

    def start(self):
        self.log = open(os.path.join(self.dir, "terminal.log"), "w")
        self.console.open(self.command(), self.home, self.environment())

    def check_screen(self, what):
        expected = self.expected.form(self.form.texts)
        cursor = self.expected.cursor(self.form.field, self.form.pos)
        problems, state = webterm.wait_for_screen(self.console, expected, cursor,
                                                  self.args.key_timeout)
        if problems:
            raise Failure(f"xterm.js's screen {what} is not the form's:\n  "
                          + "\n  ".join(problems) + "\nxterm.js shows:\n"
                          + webterm.screen_text(state))

    def wait_ready(self, pid):
        self.check_screen("at the start")

    def press(self, name):
        self.console.key(name)

    press_last = press

    def after_key(self, name, op):
        self.form.apply(op)
        self.check_screen(f"after {name}")

    def closed(self):
        return self.console.screen()["exitCode"] is not None

    def stop(self):
        try:
            self.log.write(webterm.screen_text(self.console.screen()) + "\n")
            self.console.close()
        except webterm.ConsoleError as error:
            self.log.write(f"{error}\n")
        self.log.close()


# ---------------------------------------------------------------------------------------------

# The terminals CI types at on every run; the rest are run by hand, last on this date.
# Konsole alone brings about a hundred packages of its desktop's libraries with it.
CI_TERMINALS = ["xterm", "st", "kitty", "xfce4-terminal", "alacritty", "urxvt", "mlterm",
                "pterm", "pterm-default", "pterm-sco", "tmux", "screen", "xtermjs"]
HAND_RUN_DATE = "2026-12-13"

# Rows of the table for terminals that cannot be run here, from the documented bytes they
# send: the kinds they send nothing for, notes, and what checks the rest. Kinds not named work.
NO_CTRL_F_KEYS = {"ctrl_f3": NONE, "ctrl_f4": NONE, "ctrl_f5": NONE, "ctrl_f10": NONE}
DECODER_ROWS = [
    ("Linux console", dict(NO_CTRL_F_KEYS, ctrl_home_end="as Home, End"),
     {"ctrl_f10": NO_CTRL_F}, "key decoder table"),
    ("Windows Terminal", {}, {}, "key decoder table"),
    ("SyncTERM and other ANSI-BBS terminals",
     dict(NO_CTRL_F_KEYS, ctrl_home_end=NONE, alt_r_o=NONE),
     {"ctrl_f10": NO_CTRL_F,
      "alt_r_o": "SyncTERM keeps the Alt-letters for its own menu commands: use Ctrl-S and "
                 "Ctrl-X."},
     "pty test of its documented bytes"),
    ("FreeBSD syscons (`cons25`), SCO consoles (`scoansi`)", {"ctrl_home_end": NONE}, {},
     "terminfo entry, key decoder"),
]

TABLE_START = "<!-- terminal table: made by tests/realterm/realterm.py --table -->"


def table():
    """The README's terminal table with its notes, from TERMINALS and DECODER_ROWS."""
    footnotes = []

    def cell(state, note):
        text = "—" if state in (NONE, IGNORED) else state or "✓"
        if note:
            if note not in footnotes:
                footnotes.append(note)
            text += f" {footnotes.index(note) + 1}"
        return text

    rows = []
    for name, entry in TERMINALS.items():
        keys, notes = entry.get("keys", {}), entry.get("notes", {})
        checked = "CI, every run" if name in CI_TERMINALS else f"by hand, {HAND_RUN_DATE}"
        rows.append((entry["label"], [cell(keys.get(k), notes.get(k)) for k in KIND_NAMES],
                     checked))
    for label, keys, notes, checked in DECODER_ROWS:
        rows.append((label, [cell(keys.get(k), notes.get(k)) for k in KIND_NAMES], checked))
    lines = [TABLE_START, "",
             "| terminal | " + " | ".join(label for _, label in KINDS) + " | checked |",
             "|---|" + "---|" * (len(KINDS) + 1)]
    lines += [f"| {label} | " + " | ".join(cells) + f" | {checked} |"
              for label, cells, checked in rows]
    lines.append("")
    lines += [f"{i}. {note}" for i, note in enumerate(footnotes, 1)]
    return "\n".join(lines) + "\n"


def check_readme(path):
    """The README holds the table as --table makes it."""
    text = open(path, encoding="utf-8").read()
    if table() in text:
        return 0
    print(f"{path}: the terminal table differs from what tests/realterm/realterm.py --table "
          "makes; paste its output over the table", file=sys.stderr)
    if TABLE_START in text:
        found = text[text.index(TABLE_START):][:len(table()) + 200].splitlines(keepends=True)
        sys.stderr.writelines(difflib.unified_diff(found, table().splitlines(keepends=True),
                                                   "README", "--table"))
    return 1


def programs_of(terminal):
    entry = TERMINALS[terminal]
    if entry.get("web"):
        return []  # webterm.missing_parts() says what is missing
    programs = ["Xvfb", "xdotool", entry["argv"][0]]
    if entry["argv"][0] == "xterm" and len(entry["argv"]) > 4:
        programs.append(entry["argv"][4])  # the multiplexer inside it
    if entry.get("session_bus"):
        programs.append("dbus-run-session")
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("terminals", nargs="*", help=f"of: {' '.join(TERMINALS)}")
    parser.add_argument("--editor", help="the built editor")
    parser.add_argument("--expected-screen",
                        help="the built expected_screen program (for xtermjs, whose screen is "
                             "checked)")
    parser.add_argument("--endings", default=",".join(ENDINGS), help="comma-separated")
    parser.add_argument("--type-anyway", default="",
                        help="comma-separated kinds to type although the table says the "
                             "terminal sends nothing for them")
    parser.add_argument("--ci", action="store_true",
                        help=f"run the terminals CI runs: {' '.join(CI_TERMINALS)}")
    parser.add_argument("--table", action="store_true", help="print the README's table")
    parser.add_argument("--check-readme", metavar="README",
                        help="check that the README holds the table")
    parser.add_argument("--packages", action="store_true",
                        help="print the Debian packages the named terminals need")
    parser.add_argument("--repeat", type=int, default=1,
                        help="run each terminal and ending this many times (for the figures)")
    parser.add_argument("--workdir", help="keep the runs' files here")
    parser.add_argument("--start-timeout", type=float, default=60)
    parser.add_argument("--key-timeout", type=float, default=20)
    parser.add_argument("--close-timeout", type=float, default=10)
    args = parser.parse_args()

    if args.table:
        sys.stdout.write(table())
        return 0
    if args.check_readme:
        return check_readme(args.check_readme)
    if args.ci:
        args.terminals = CI_TERMINALS + args.terminals
    unknown = [t for t in args.terminals if t not in TERMINALS]
    if unknown or not args.terminals:
        parser.error(f"name terminals from: {' '.join(TERMINALS)}")
    if args.packages:
        names = list(BASE_PACKAGES)
        for t in args.terminals:
            names += [p for p in TERMINALS[t]["packages"] if p not in names]
        print(" ".join(names))
        return 0
    if not args.editor:
        parser.error("--editor is needed")
    args.editor = os.path.abspath(args.editor)
    args.editor_name = os.path.basename(args.editor)[:15]
    endings = args.endings.split(",")

    missing = sorted({program for t in args.terminals for program in programs_of(t)
                      if shutil.which(program) is None})
    if missing:
        print(f"not installed: {' '.join(missing)} (the packages: realterm.py --packages "
              f"{' '.join(args.terminals)})", file=sys.stderr)
        return 2
    web = any(TERMINALS[t].get("web") for t in args.terminals)
    if web and webterm.missing_parts():
        print(f"not installed: {webterm.missing_parts()}", file=sys.stderr)
        return 2
    if web and not args.expected_screen:
        parser.error("--expected-screen is needed for the browser console")

    if not POLL_SYSCALLS:
        print(f"the numbers of poll and ppoll on {platform.machine()} are not known here",
              file=sys.stderr)
        return 2

    keep = args.workdir is not None
    args.workdir = os.path.abspath(args.workdir) if keep else tempfile.mkdtemp(prefix="realterm-")
    os.makedirs(args.workdir, exist_ok=True)
    xserver = console = expected = None
    failures = 0
    figures = {}  # (terminal, ending) -> [(from the press, from the read)]
    try:
        runs = [(t, e) for t in args.terminals for e in endings for _ in range(args.repeat)]
        for terminal, ending in runs:
            steps, skipped = script_for(terminal, ending, args.type_anyway.split(",")
                                        + TERMINALS[terminal].get("type_anyway", []))
            label = f"{terminal}, ending with {ending}"
            if steps is None:
                print(f"SKIP {label}: the terminal cannot send that key")
                continue
            if TERMINALS[terminal].get("web"):
                if console is None:
                    console = webterm.WebConsole(args.workdir)
                    expected = webterm.ExpectedScreen(args.expected_screen)
                run = WebRun(args, console, expected, terminal, ending)
            else:
                xserver = xserver or XServer(args.workdir)
                run = Run(args, xserver, terminal, ending)
            started = time.monotonic()
            try:
                run.execute(steps)
                problems = run.check(steps)
            except (Failure, webterm.ConsoleError) as failure:
                problems = [str(failure)]
            took = time.monotonic() - started
            left_out = f", left out: {', '.join(sorted(skipped))}" if skipped else ""
            latency = ""
            if run.end_latency is not None and not problems:
                figures.setdefault((terminal, ending), []).append(run.end_latency)
                latency = (f", ended {run.end_latency[0] * 1000:.0f} ms after the press, "
                           f"{run.end_latency[1] * 1000:.0f} ms after the editor read it")
            if problems:
                failures += 1
                print(f"FAIL {label} ({took:.1f} s{left_out}), files in {run.dir}")
                for problem in problems:
                    print("  " + problem.replace("\n", "\n  "))
                log = os.path.join(run.dir, "terminal.log")
                if os.path.getsize(log):
                    print("  terminal's output (last lines):")
                    for line in open(log, errors="replace").read().splitlines()[-10:]:
                        print("    " + line)
            else:
                lingered = ", the terminal stayed open after the editor ended" if run.lingered else ""
                print(f"ok   {label} ({took:.1f} s, {len(steps)} keys{left_out}{latency}{lingered})")
                if not keep:
                    shutil.rmtree(run.dir, ignore_errors=True)
            sys.stdout.flush()
        if args.repeat > 1:
            print("medians, last key pressed to the editor's end / the editor's read to its end:")
            for (terminal, ending), values in figures.items():
                press = statistics.median(v[0] for v in values) * 1000
                read = statistics.median(v[1] for v in values) * 1000
                print(f"  {terminal:15} {ending:9} {press:5.0f} ms / {read:5.0f} ms"
                      f"  ({len(values)} runs)")
    finally:
        if xserver:
            xserver.stop()
        if console:
            console.stop()
        if not keep and not failures:
            shutil.rmtree(args.workdir, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
