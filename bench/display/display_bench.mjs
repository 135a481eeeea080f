// The display's speed in a real browser, all in one run: a dialog of 60 controls opened on the
// display (from the click on "Open" to the dialog drawn, and to the next frame painted), and a
// click round trip (page event, window procedure, updated page) against an empty round trip on
// the same WebSocket. Runs interleaved; medians.
//   QVX_BIN_DIR=build/bin node bench/display/display_bench.mjs [ROUNDS]
import {
  findChromium, freshRoot, launchBrowser, startDisplay, startProgram, stopAll,
} from '../../tests/platform/display/harness.mjs';

const rounds = Number(process.argv[2] || 30);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// In the page: clicks "Open", times the dialog until drawn and until the next frame, then closes it.
async function openSixty() {
  const dialogNamed = (name) => document.querySelector(`[role="dialog"][aria-label="${name}"]`);
  const launcher = dialogNamed('Display benchmark');
  const open = [...launcher.querySelectorAll('button')].find((b) => b.textContent === 'Open');
  const shown = new Promise((resolve) => {
    const seen = () => {
      const sixty = dialogNamed('Sixty controls');
      if (!sixty || sixty.querySelectorAll('.control').length < 60) return;
      document.removeEventListener('qvx-window', seen);
      resolve(sixty);
    };
    document.addEventListener('qvx-window', seen);
  });
  const start = performance.now();
  open.click();
  const sixty = await shown;
  void sixty.getBoundingClientRect().height;  // style and layout done: ready to be painted
  const drawn = performance.now() - start;
  await new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  }));
  const painted = performance.now() - start;
  const gone = new Promise((resolve) => {
    const seen = () => {
      if (dialogNamed('Sixty controls') || launcher.inert) return;
      document.removeEventListener('qvx-window', seen);
      resolve();
    };
    document.addEventListener('qvx-window', seen);
  });
  [...sixty.querySelectorAll('button')].find((b) => b.textContent === 'Cancel').click();
  await gone;
  return { drawn, painted };
}

// In the page: one click on a check box of the open dialog, until the page shows its new state.
async function clickRoundTrip() {
  const sixty = document.querySelector('[role="dialog"][aria-label="Sixty controls"]');
  const box = sixty.querySelector('input[type="checkbox"]');
  const before = box.checked;
  const start = performance.now();
  const changed = new Promise((resolve) => {
    const seen = () => {
      if (box.checked === before) return;
      document.removeEventListener('qvx-window', seen);
      resolve();
    };
    document.addEventListener('qvx-window', seen);
  });
  box.closest('label').click();
  await changed;
  return performance.now() - start;
}

async function emptyRoundTrip() { return window.qvxDisplay.ping(); }

async function main() {
  if (!findChromium()) throw new Error('chromium is not installed (scripts/bootstrap installs it)');
  const root = freshRoot();
  const display = await startDisplay(root);
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(display.url);
  startProgram('sixty_controls_program', root);
  await page.getByRole('dialog', { name: 'Display benchmark' }).waitFor();

  const drawn = [], painted = [], clicks = [], empties = [];
  for (let i = 0; i < rounds + 2; ++i) {
    const times = await page.evaluate(openSixty);
    if (i < 2) continue;  // warm-up: the first openings build the page's code paths
    drawn.push(times.drawn);
    painted.push(times.painted);
  }
  await page.getByRole('button', { name: 'Open' }).click();
  await page.getByRole('dialog', { name: 'Sixty controls' }).waitFor();
  for (let i = 0; i < rounds * 3 + 5; ++i) {
    const [first, second] = i % 2 ? [clickRoundTrip, emptyRoundTrip] : [emptyRoundTrip, clickRoundTrip];
    const a = await page.evaluate(first), b = await page.evaluate(second);
    if (i < 5) continue;
    (first === clickRoundTrip ? clicks : empties).push(a);
    (second === clickRoundTrip ? clicks : empties).push(b);
  }

  const ms = (v) => `${v.toFixed(2)} ms`;
  console.log(`dialog of 60 controls opened on the display (${drawn.length} runs):`);
  console.log(`  drawn (click on Open to dialog laid out): median ${ms(median(drawn))}  goal < 16 ms`);
  console.log(`  next frame painted:                        median ${ms(median(painted))}`);
  console.log(`round trips on one WebSocket, interleaved (${clicks.length} each):`);
  console.log(`  empty (page to server and back):          median ${ms(median(empties))}`);
  console.log(`  click (page, window procedure, page):     median ${ms(median(clicks))}`);
  console.log(`  click / empty: ${(median(clicks) / median(empties)).toFixed(2)}  goal <= 2`);
}

try {
  await main();
} finally {
  await stopAll();
}
