// The console page: an 80x25 xterm.js with its default settings, as a browser console shows
// it, joined to the program by a WebSocket. What the test reads off it (screenState) and the
// times the benchmark takes (watch, marks) are here too.
'use strict';

const term = new Terminal({ cols: 80, rows: 25 });
term.open(document.getElementById('terminal'));
term.focus();

function startSession() {
  return new Promise((resolve, reject) => {
    marks.requested = performance.now();
    const socket = new WebSocket(`ws://${location.host}/pty`);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => resolve();
    socket.onerror = () => reject(new Error('the WebSocket failed'));
    socket.onmessage = (event) => term.write(new Uint8Array(event.data));
    term.onData((data) => socket.send(data));
    term.onBinary((data) => socket.send(data));
  });
}

// Each cell's glyph and its colours as xterm.js keeps them: a palette number, -1 for the
// terminal's default colour, -2 for a colour given as RGB.
function colour(cell, fg) {
  if (fg ? cell.isFgDefault() : cell.isBgDefault()) return -1;
  if (fg ? cell.isFgRGB() : cell.isBgRGB()) return -2;
  return fg ? cell.getFgColor() : cell.getBgColor();
}

function screenState() {
  const buffer = term.buffer.active;
  const rows = [];
  const foreground = [];
  const background = [];
  const cell = buffer.getNullCell();
  for (let y = 0; y < term.rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    let text = '';
    const fg = [];
    const bg = [];
    for (let x = 0; x < term.cols; x++) {
      line.getCell(x, cell);
      text += cell.getChars() || ' ';
      fg.push(colour(cell, true));
      bg.push(colour(cell, false));
    }
    rows.push(text);
    foreground.push(fg);
    background.push(bg);
  }
  return {
    rows, foreground, background,
    cursor: [buffer.cursorY + buffer.baseY - buffer.viewportY, buffer.cursorX],
    scrolled: buffer.baseY,
  };
}

// For the benchmark: the moment of the last key down, and the moment xterm.js has parsed
// output that shows what is watched for.
const marks = { keyDown: null, seen: null, requested: null };
let watching = null;

document.addEventListener('keydown', (event) => { marks.keyDown = event.timeStamp; }, true);

function watch(kind, arg) {
  marks.seen = null;
  watching = { kind, arg };
}

term.onWriteParsed(() => {
  if (!watching) return;
  const state = screenState();
  const shown = watching.kind === 'text'
    ? state.rows.some((row) => row.includes(watching.arg))
    : state.rows.every((row, y) => row === watching.arg.rows[y]) &&
      state.cursor[0] === watching.arg.cursor[0] && state.cursor[1] === watching.arg.cursor[1];
  if (shown) {
    marks.seen = performance.now();
    watching = null;
  }
});
