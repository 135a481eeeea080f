// The watermark editor's live preview in a real browser, all in one run: a keystroke in the
// "Watermark Text:" box (a character typed, then taken back) until the preview's new picture is
// decoded in the page, and until the next frame is painted, against an empty round trip on the
// same WebSocket. Runs interleaved; medians.
//   QVX_BIN_DIR=build/bin node bench/watermark_preview/watermark_preview_bench.mjs [ROUNDS]
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  findChromium, freshRoot, launchBrowser, startDisplay, startProgram, stopAll,
} from '../../tests/platform/display/harness.mjs';

const rounds = Number(process.argv[2] || 40);
const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const binDir = process.env.QVX_BIN_DIR;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// In the page: one keystroke in the text box (a character, or taking it back), timed until the
// preview shows a new picture, decoded, and until the frame after it.
async function keystroke(typed) {
  const editor = document.querySelector('[role="dialog"][aria-label="Add Watermark"]');
  const box = editor.querySelector('input[aria-label="Watermark Text:"]');
  const preview = editor.querySelector('img[alt="Preview"]');
  const before = preview.getAttribute('src');
  const changed = new Promise((resolve) => {
    const seen = () => {
      if (preview.getAttribute('src') === before) return;
      document.removeEventListener('qvx-window', seen);
      resolve();
    };
    document.addEventListener('qvx-window', seen);
  });
  const start = performance.now();
  box.dispatchEvent(new InputEvent('beforeinput', {
    inputType: typed ? 'insertText' : 'deleteContentBackward', data: typed ? 'x' : null, cancelable: true,
  }));
  await changed;
  await preview.decode();
  const shown = performance.now() - start;
  await new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  }));
  return { shown, painted: performance.now() - start };
}

async function emptyRoundTrip() { return window.qvxDisplay.ping(); }

async function main() {
  if (!findChromium()) throw new Error('chromium is not installed (scripts/bootstrap installs it)');
  const root = freshRoot();
  execFileSync(path.join(binDir, 'qvx'), ['printer', 'add', 'Demo', '--ppd',
    path.join(sourceDir, 'printers', 'quorvex-demo.ppd'), '--port', `file:${path.join(root, 'port.prn')}`],
  { env: { ...process.env, QVX_ROOT: root } });
  const display = await startDisplay(root);
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(display.url);
  startProgram('watermark_editor_program', root, ['Demo']);
  const editor = page.getByRole('dialog', { name: 'Add Watermark' });
  await editor.waitFor();
  const box = editor.getByRole('textbox', { name: 'Watermark Text:' });
  await box.click();
  await box.pressSequentially('Internal');
  await page.waitForFunction(() => document.querySelector('input[aria-label="Watermark Text:"]').value === 'Internal');

  const shown = [], painted = [], empties = [];
  for (let i = 0; i < rounds * 2 + 4; ++i) {
    const typed = i % 2 === 0;
    // The empty round trip goes before the keystroke in one round and after it in the next.
    const emptyFirst = i % 4 < 2;
    const emptyBefore = emptyFirst ? await page.evaluate(emptyRoundTrip) : 0;
    const times = await page.evaluate(keystroke, typed);
    const emptyAfter = emptyFirst ? 0 : await page.evaluate(emptyRoundTrip);
    if (i < 4) continue;  // warm-up
    shown.push(times.shown);
    painted.push(times.painted);
    empties.push(emptyFirst ? emptyBefore : emptyAfter);
  }

  const ms = (v) => `${v.toFixed(2)} ms`;
  console.log(`keystroke in the watermark editor's text box (${shown.length} runs, interleaved with as many empty round trips):`);
  console.log(`  new preview picture in the page:  median ${ms(median(shown))}  fastest ${ms(Math.min(...shown))}  goal < 16 ms: ${median(shown) < 16 ? 'met' : 'NOT met'}`);
  console.log(`  next frame painted:                median ${ms(median(painted))}`);
  console.log(`  empty round trip (page to server and back): median ${ms(median(empties))}`);
  console.log(`  keystroke / empty: ${(median(shown) / median(empties)).toFixed(2)}`);
}

try {
  await main();
} finally {
  await stopAll();
}
