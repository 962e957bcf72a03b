// A browser console of the kind sysops open on a board's machine: xterm.js in a page, joined
// to a program in a pseudo-terminal by a WebSocket from this small server, the page shown by
// Debian's Chromium without a head. The real-terminal test (realterm.py) drives it with one
// JSON request a line on stdin and reads one JSON answer a line on stdout:
//
//   {"op": "open", "argv": [...], "cwd": DIR, "env": {...}}   the page, then the program
//       ("watch": {...} arms a watch before the program starts)
//   {"op": "key", "name": "ctrl+F10"}     a key as the browser's own key events
//   {"op": "screen"}                      xterm.js's buffer, cell by cell, and the cursor
//   {"op": "watch", "kind": ..., "arg": ...}, {"op": "marks"}    timings, for the benchmark
//   {"op": "close"}, {"op": "quit"}
//
// Keys go in through the DevTools protocol (Input.dispatchKeyEvent), as a keyboard's reach
// the page: xterm.js turns them into the bytes it sends, as it does in any browser.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const readline = require('readline');
const pty = require('node-pty');
const { WebSocketServer } = require('ws');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
// Nothing but the page: no network of its own (this machine has none), no profile to sync.
const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--remote-debugging-pipe'];

const XTERM = path.join(__dirname, 'node_modules', '@xterm', 'xterm');
const FILES = {
  '/': [path.join(__dirname, 'page.html'), 'text/html'],
  '/page.js': [path.join(__dirname, 'page.js'), 'text/javascript'],
  '/xterm.js': [path.join(XTERM, 'lib', 'xterm.js'), 'text/javascript'],
  '/xterm.css': [path.join(XTERM, 'css', 'xterm.css'), 'text/css'],
};

// ---------------------------------------------------------------------------------------------
// The keys, by the names the real-terminal test gives them (xdotool's), as the DevTools
// protocol takes them: the DOM's key and code, the Windows key code xterm.js reads, and the
// text a key types.

const NAMED_KEYS = {
  Up: ['ArrowUp', 'ArrowUp', 38], Down: ['ArrowDown', 'ArrowDown', 40],
  Left: ['ArrowLeft', 'ArrowLeft', 37], Right: ['ArrowRight', 'ArrowRight', 39],
  Home: ['Home', 'Home', 36], End: ['End', 'End', 35],
  Insert: ['Insert', 'Insert', 45], Delete: ['Delete', 'Delete', 46],
  Prior: ['PageUp', 'PageUp', 33], Next: ['PageDown', 'PageDown', 34],
  BackSpace: ['Backspace', 'Backspace', 8], Escape: ['Escape', 'Escape', 27],
  Return: ['Enter', 'Enter', 13, '\r'], space: [' ', 'Space', 32, ' '],
  exclam: ['!', 'Digit1', 49, '!', true], colon: [':', 'Semicolon', 186, ':', true],
};
for (let n = 1; n <= 12; n++) NAMED_KEYS[`F${n}`] = [`F${n}`, `F${n}`, 111 + n];
for (let n = 0; n <= 9; n++) NAMED_KEYS[`KP_${n}`] = [`${n}`, `Numpad${n}`, 96 + n, `${n}`];

const MODIFIERS = {
  alt: { bit: 1, key: 'Alt', code: 'AltLeft', keyCode: 18 },
  ctrl: { bit: 2, key: 'Control', code: 'ControlLeft', keyCode: 17 },
  shift: { bit: 8, key: 'Shift', code: 'ShiftLeft', keyCode: 16 },
};

function keyOf(name) {
  if (NAMED_KEYS[name]) {
    const [key, code, keyCode, text, shifted] = NAMED_KEYS[name];
    return { key, code, keyCode, text, shifted, keypad: code.startsWith('Numpad') };
  }
  if (/^[a-z]$/.test(name)) {
    return { key: name, code: `Key${name.toUpperCase()}`, keyCode: name.toUpperCase().charCodeAt(0), text: name };
  }
  if (/^[A-Z]$/.test(name)) {
    return { key: name, code: `Key${name}`, keyCode: name.charCodeAt(0), text: name, shifted: true };
  }
  if (/^[0-9]$/.test(name)) {
    return { key: name, code: `Digit${name}`, keyCode: name.charCodeAt(0), text: name };
  }
  throw new Error(`no such key: ${name}`);
}

// "ctrl+F10": the modifiers go down in order, the key goes down and up, the modifiers come up.
function keyEvents(name) {
  const parts = name.split('+');
  const key = keyOf(parts.pop());
  const held = parts.map((m) => {
    if (!MODIFIERS[m]) throw new Error(`no such modifier: ${m}`);
    return MODIFIERS[m];
  });
  if (key.shifted) held.push(MODIFIERS.shift);
  const events = [];
  let modifiers = 0;
  for (const m of held) {
    modifiers |= m.bit;
    events.push({ type: 'rawKeyDown', modifiers, key: m.key, code: m.code,
      windowsVirtualKeyCode: m.keyCode, location: 1 });
  }
  // A key types its text only without Ctrl or Alt, as on a real keyboard.
  const text = (modifiers & 3) === 0 ? key.text : undefined;
  const press = { modifiers, key: key.key, code: key.code, windowsVirtualKeyCode: key.keyCode,
    location: key.keypad ? 3 : 0, isKeypad: !!key.keypad };
  events.push({ ...press, type: text ? 'keyDown' : 'rawKeyDown', text, unmodifiedText: text });
  events.push({ ...press, type: 'keyUp' });
  for (const m of held.reverse()) {
    modifiers &= ~m.bit;
    events.push({ type: 'keyUp', modifiers, key: m.key, code: m.code,
      windowsVirtualKeyCode: m.keyCode, location: 1 });
  }
  return events;
}

// ---------------------------------------------------------------------------------------------
// The browser, spoken to over the DevTools pipe: JSON messages ended by a NUL byte.

class Browser {
  constructor(logPath) {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'webterm-profile-'));
    const log = fs.openSync(logPath, 'a');
    this.process = childProcess.spawn(CHROMIUM,
      [...CHROMIUM_FLAGS, `--user-data-dir=${this.profile}`, 'about:blank'],
      { stdio: ['ignore', log, log, 'pipe', 'pipe'] });
    this.nextId = 1;
    this.pending = new Map();
    this.exited = new Promise((resolve) => this.process.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) reject(new Error('the browser ended'));
      this.pending.clear();
    });
    let buffered = Buffer.alloc(0);
    this.process.stdio[4].on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      let end;
      while ((end = buffered.indexOf(0)) >= 0) {
        this.receive(JSON.parse(buffered.subarray(0, end).toString('utf8')));
        buffered = buffered.subarray(end + 1);
      }
    });
  }

  receive(message) {
    const waiter = message.id !== undefined && this.pending.get(message.id);
    if (!waiter) return;
    this.pending.delete(message.id);
    if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
    else waiter.resolve(message.result);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  async close() {
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------------------------
// The server: the page and xterm.js over HTTP, the program's pseudo-terminal over a WebSocket.

class Console {
  constructor(browser) {
    this.browser = browser;
    this.command = null; // what the next WebSocket runs
    this.session = null; // { targetId, sessionId, term, exitCode }
  }

  async listen() {
    this.http = http.createServer((request, response) => {
      const file = FILES[new URL(request.url, 'http://localhost').pathname];
      if (!file) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': file[1], 'Cache-Control': 'no-store' });
      response.end(fs.readFileSync(file[0]));
    });
    const sockets = new WebSocketServer({ server: this.http, path: '/pty' });
    sockets.on('connection', (socket) => this.connect(socket));
    await new Promise((resolve) => this.http.listen(0, '127.0.0.1', resolve));
    this.url = `http://127.0.0.1:${this.http.address().port}/`;
  }

  // The page has opened its WebSocket: the program starts in a pseudo-terminal of the form's
  // size, as a browser console starts the shell or the login of the board's machine.
  connect(socket) {
    const command = this.command;
    this.command = null;
    if (!command) {
      socket.close();
      return;
    }
    let term;
    try {
      term = pty.spawn(command.argv[0], command.argv.slice(1), {
        name: command.env.TERM || 'xterm-256color', cols: 80, rows: 25, cwd: command.cwd,
        env: command.env, encoding: null,
      });
    } catch (error) {
      command.reject(error);
      socket.close();
      return;
    }
    const session = this.session;
    session.term = term;
    term.onData((data) => socket.send(data));
    term.onExit(({ exitCode }) => {
      session.exitCode = exitCode;
      socket.close();
    });
    socket.on('message', (data) => {
      if (session.exitCode === null) term.write(data.toString('utf8'));
    });
    command.resolve({ pid: term.pid });
  }

  async open({ argv, cwd, env, watch }) {
    if (this.session) await this.close();
    const { targetId } = await this.browser.send('Target.createTarget', { url: this.url });
    const { sessionId } = await this.browser.send('Target.attachToTarget',
      { targetId, flatten: true });
    this.session = { targetId, sessionId, term: null, exitCode: null };
    // Keys go to the focused element of a page that has the focus, as in a window in front.
    await this.browser.send('Emulation.setFocusEmulationEnabled', { enabled: true }, sessionId);
    await this.until(() => this.evaluate('typeof startSession === "function"'), 'the page to load');
    const started = new Promise((resolve, reject) => {
      this.command = { argv, cwd, env: env || {}, resolve, reject };
    });
    if (watch) await this.watch(watch);
    await this.evaluate('startSession()');
    return started;
  }

  async until(condition, what, seconds = 30) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      if (await condition()) return;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }

  async evaluate(expression) {
    const result = await this.browser.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true }, this.session.sessionId);
    if (result.exceptionDetails) {
      throw new Error(`${expression}: ${result.exceptionDetails.exception?.description ||
        result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  async key({ name }) {
    for (const event of keyEvents(name)) {
      await this.browser.send('Input.dispatchKeyEvent', event, this.session.sessionId);
    }
    return {};
  }

  async screen() {
    const state = await this.evaluate('screenState()');
    return { ...state, exitCode: this.session.exitCode };
  }

  async watch({ kind, arg }) {
    await this.evaluate(`watch(${JSON.stringify(kind)}, ${JSON.stringify(arg)})`);
    return {};
  }

  async marks() {
    return this.evaluate('marks');
  }

  async close() {
    const session = this.session;
    if (!session) return {};
    this.session = null;
    if (session.term && session.exitCode === null) session.term.kill('SIGKILL');
    await this.browser.send('Target.closeTarget', { targetId: session.targetId });
    return {};
  }
}

async function main() {
  const logPath = process.argv[2] || '/dev/null';
  const browser = new Browser(logPath);
  const terminal = new Console(browser);
  await terminal.listen();
  const answer = (message) => process.stdout.write(JSON.stringify(message) + '\n');
  let quitting = false;
  browser.exited.then((code) => {
    if (quitting) return;
    answer({ error: `the browser ended (status ${code}); its output is in ${logPath}` });
    process.exit(1);
  });
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const request = JSON.parse(line);
    if (request.op === 'quit') break;
    try {
      if (!['open', 'key', 'screen', 'watch', 'marks', 'close'].includes(request.op)) {
        throw new Error(`no such request: ${request.op}`);
      }
      answer({ ok: await terminal[request.op](request) });
    } catch (error) {
      answer({ error: error.message });
    }
  }
  quitting = true;
  await terminal.close().catch(() => {});
  await browser.close();
  process.exit(0);
}

main().catch((error) => {
  process.stderr.write(`${error.stack}\n`);
  process.exit(1);
});
