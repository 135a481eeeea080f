// The printing preferences' speed in a real browser, all in one run: the document sheet opened by a
// program (from the click on "Open" to the sheet laid out on the display, its first page's items
// drawn), and a switch between its tabs (from the click on a tab to that page laid out), each
// interleaved with an empty round trip on the same WebSocket. Goal: within one browser frame.
//   QVX_BIN_DIR=build/bin node bench/display/sheet_bench.mjs [ROUNDS]
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  findChromium, freshRoot, launchBrowser, runQvx, startDisplay, startProgram, stopAll,
} from '../../tests/platform/display/harness.mjs';

const rounds = Number(process.argv[2] || 30);
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const frame = 16;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// In the page, helpers the measurements share: a window by its caption, and the moment the page
// has drawn what a condition waits for (checked at every window the page draws).
function installHelpers() {
  window.benchWindow = (name) => document.querySelector(`[role="dialog"][aria-label="${name}"]`);
  window.benchUntil = (condition) => new Promise((resolve) => {
    const seen = () => {
      const value = condition();
      if (!value) return;
      document.removeEventListener('qvx-window', seen);
      resolve(value);
    };
    document.addEventListener('qvx-window', seen);
  });
  window.benchLabel = (sheet, text) => [...sheet.querySelectorAll('.control')].some((c) => c.textContent === text);
}

// In the page: clicks "Open", times the sheet until its Layout page is laid out, then cancels it.
async function openSheet() {
  const launcher = window.benchWindow('Sheet benchmark');
  const open = [...launcher.querySelectorAll('button')].find((b) => b.textContent === 'Open');
  const caption = 'Demo Printing Preferences';
  const shown = window.benchUntil(() => {
    const sheet = window.benchWindow(caption);
    return sheet && window.benchLabel(sheet, 'Orientation:') ? sheet : null;
  });
  const start = performance.now();
  open.click();
  const sheet = await shown;
  void sheet.getBoundingClientRect().height;
  const drawn = performance.now() - start;
  const gone = window.benchUntil(() => !window.benchWindow(caption) && !launcher.inert);
  [...sheet.querySelectorAll('button')].find((b) => b.textContent === 'Cancel').click();
  await gone;
  return drawn;
}

// In the page: clicks the tab, times it until the page showing is the one that holds the label.
async function switchTab([tab, label]) {
  const sheet = window.benchWindow('Demo Printing Preferences');
  const button = [...sheet.querySelectorAll('[role="tab"]')].find((t) => t.textContent === tab);
  const shown = window.benchUntil(() => button.getAttribute('aria-selected') === 'true' && window.benchLabel(sheet, label));
  const start = performance.now();
  button.click();
  await shown;
  void sheet.getBoundingClientRect().height;
  return performance.now() - start;
}

async function emptyRoundTrip() { return window.qvxDisplay.ping(); }

async function main() {
  if (!findChromium()) throw new Error('chromium is not installed (scripts/bootstrap installs it)');
  const root = freshRoot();
  runQvx(root, ['printer', 'add', 'Demo', '--ppd', path.join(sourceDir, 'printers', 'quorvex-demo.ppd')]);
  const display = await startDisplay(root);
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(display.url);
  await page.evaluate(installHelpers);
  startProgram('preferences_program', root, ['Demo']);
  await page.getByRole('dialog', { name: 'Sheet benchmark' }).waitFor();

  const opens = [], openEmpties = [];
  for (let i = 0; i < rounds + 2; ++i) {
    const empty = await page.evaluate(emptyRoundTrip);
    const open = await page.evaluate(openSheet);
    if (i < 2) continue;  // warm-up: the first openings load the modules and build the page's code paths
    opens.push(open);
    openEmpties.push(empty);
  }

  await page.getByRole('button', { name: 'Open' }).click();
  await page.getByRole('dialog', { name: 'Demo Printing Preferences' }).waitFor();
  // Every page once first, so each switch measures a page that exists, as a person's second visit.
  const pages = [['Paper/Quality', 'Paper Size:'], ['Advanced', 'Copies:'], ['Layout', 'Orientation:']];
  for (const target of pages) await page.evaluate(switchTab, target);
  const switches = [], switchEmpties = [];
  for (let i = 0; i < rounds * 3; ++i) {
    const target = pages[i % pages.length];
    if (i % 2) {
      switches.push(await page.evaluate(switchTab, target));
      switchEmpties.push(await page.evaluate(emptyRoundTrip));
    } else {
      switchEmpties.push(await page.evaluate(emptyRoundTrip));
      switches.push(await page.evaluate(switchTab, target));
    }
  }

  const ms = (v) => `${v.toFixed(2)} ms`;
  const verdict = (v) => (v <= frame ? 'met' : 'NOT met');
  console.log(`document sheet opened on the display (${opens.length} runs, interleaved with empty round trips):`);
  console.log(`  click on Open to the sheet laid out:  median ${ms(median(opens))}  goal <= ${frame} ms: ${verdict(median(opens))}`);
  console.log(`  empty round trip:                     median ${ms(median(openEmpties))}`);
  console.log(`  open / empty: ${(median(opens) / median(openEmpties)).toFixed(2)}`);
  console.log(`tab switched on the open sheet (${switches.length} runs, interleaved with empty round trips):`);
  console.log(`  click on a tab to its page laid out:  median ${ms(median(switches))}  goal <= ${frame} ms: ${verdict(median(switches))}`);
  console.log(`  empty round trip:                     median ${ms(median(switchEmpties))}`);
  console.log(`  switch / empty: ${(median(switches) / median(switchEmpties)).toFixed(2)}`);
}

try {
  await main();
} finally {
  await stopAll();
}
