// What the browser tests share: a display server in a fresh state root, Debian's chromium driven by
// playwright-core, and a program's end of the display socket spoken by hand. Everything started
// here is stopped by stopAll(), which the tests call in their teardown, failed or not.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const binDir = process.env.QVX_BIN_DIR;
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
if (!binDir) throw new Error('QVX_BIN_DIR must name the build\'s bin folder');

const stoppers = [];
// Processes are killed on exit too, should a test end the run without its teardown.
const processes = new Set();
process.on('exit', () => { for (const child of processes) child.kill('SIGKILL'); });

export function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch { /* not here */ }
  }
  return null;
}

// Whatever a program started for the root and left running (a prompt a failed job left waiting
// for its click, say) ends with the root, so no test leaves a process behind.
function killProcessesOf(root) {
  const entry = `QVX_ROOT=${root}\0`;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (`${fs.readFileSync(`/proc/${pid}/environ`, 'latin1')}\0`.includes(entry)) process.kill(Number(pid), 'SIGKILL');
    } catch { /* gone meanwhile, or not ours to read */ }
  }
}

export function freshRoot() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'qvx-display-test-'));
  stoppers.push(() => {
    killProcessesOf(root);
    fs.rmSync(root, { recursive: true, force: true });
  });
  return root;
}

function track(child) {
  processes.add(child);
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    processes.delete(child);
    resolve({ code, signal });
  }));
  stoppers.push(async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await Promise.race([child.exited, unrefDelay(3000)]);
    if (processes.has(child)) child.kill('SIGKILL');
  });
  return child;
}

// Starts `qvx display` for the root and reads the address from its first line.
export async function startDisplay(root) {
  const child = track(spawn(path.join(binDir, 'qvx'), ['display'], {
    env: { ...process.env, QVX_ROOT: root }, stdio: ['ignore', 'pipe', 'pipe'],
  }));
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const lines = readline.createInterface({ input: child.stdout });
  const first = await Promise.race([
    new Promise((resolve) => lines.once('line', resolve)),
    child.exited.then(() => { throw new Error(`qvx display ended: ${errors}`); }),
    unrefDelay(10000).then(() => { throw new Error('qvx display printed no address'); }),
  ]);
  const socket = path.join(root, 'display', 'socket');
  await waitFor(() => fs.existsSync(socket), 'the display socket');
  return { url: first, child, socket };
}

// The root's display started and its desktop opened in a new page of a new browser.
export async function openDesktop(root) {
  const display = await startDisplay(root);
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(display.url);
  return page;
}

// Runs a program of the build with the root, collecting its standard output and, apart (a
// sanitizer build reports there), its standard error.
export function startProgram(name, root, args = []) {
  const child = track(spawn(path.join(binDir, name), args, {
    env: { ...process.env, QVX_ROOT: root }, stdio: ['ignore', 'pipe', 'pipe'],
  }));
  child.output = '';
  child.errors = '';
  child.stdout.on('data', (chunk) => { child.output += chunk; });
  child.stderr.on('data', (chunk) => { child.errors += chunk; });
  return child;
}

// Runs `qvx ARGS` with the root to its end and gives its standard output; throws when it fails.
export function runQvx(root, args) {
  return execFileSync(path.join(binDir, 'qvx'), args, { env: { ...process.env, QVX_ROOT: root }, encoding: 'utf8' });
}

// Installs a printer from one of the bundled printer descriptions, printing into portFile.
export function addPrinter(root, name, ppd, portFile) {
  runQvx(root, ['printer', 'add', name, '--ppd', path.join(sourceDir, 'printers', ppd), '--port', `file:${portFile}`]);
}

// A printer's printing preferences shown on the display: the program and its sheet.
export async function showPreferences(page, root, printer) {
  const program = startProgram('qvx', root, ['preferences', '-P', printer]);
  const sheet = page.getByRole('dialog', { name: /Printing Preferences/ });
  await sheet.waitFor();
  return { program, sheet };
}

export function hasGhostscript() {
  try {
    execFileSync('gs', ['--version']);
    return true;
  } catch {
    return false;
  }
}

export async function launchBrowser() {
  const executablePath = findChromium();
  const args = process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({ executablePath, args });
  // A control is there within moments or not at all; the margin is for a machine under load.
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...options) => {
    const page = await newPage(...options);
    page.setDefaultTimeout(15000);
    return page;
  };
  stoppers.push(() => browser.close().catch(() => {}));
  return browser;
}

// A program's end of the display socket, spoken by the test itself.
export async function connectAsProgram(socketPath) {
  const socket = net.createConnection(socketPath);
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('error', reject); });
  stoppers.push(() => socket.destroy());
  const received = [];
  readline.createInterface({ input: socket }).on('line', (line) => received.push(JSON.parse(line)));
  return {
    received,
    send: (message) => socket.write(`${JSON.stringify(message)}\n`),
    close: () => socket.destroy(),
    async next(predicate, what) {
      await waitFor(() => received.some(predicate), what);
      return received.splice(received.findIndex(predicate), 1)[0];
    },
  };
}

export async function stopAll() {
  while (stoppers.length) await stoppers.pop()();
}

export function delay(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// A deadline that does not keep the test process alive once everything else is done.
function unrefDelay(ms) { return new Promise((resolve) => setTimeout(resolve, ms).unref()); }

export async function waitFor(condition, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await delay(10);
  }
}
