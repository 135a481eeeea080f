// A two-sided job on a printer that prints one side at a time: `qvx print` hands the first sides
// to the printer and the prompt to turn the stack over appears on the display, in a process of its
// own that ends when the person presses OK. A one-sided job shows no prompt.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  addPrinter, delay, findChromium, freshRoot, openDesktop, startProgram, stopAll,
} from '../../platform/display/harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const document = path.join(sourceDir, 'samples', 'letter.ps');

describe('the manual-duplex prompt', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let root;
  let page;

  // The job's end, not its output's: the prompt started by the job holds the same output open.
  async function print(sides, name) {
    const job = startProgram('qvx', root, ['print', '-P', 'Demo', '--duplex', sides, '-o', path.join(root, name), document]);
    assert.deepEqual(await job.exited, { code: 0, signal: null }, job.errors);
  }
  const prompt = () => page.getByRole('dialog', { name: 'Manual Duplex', exact: true });

  before(async () => {
    root = freshRoot();
    addPrinter(root, 'Demo', 'quorvex-demo.ppd', path.join(root, 'port.prn'));
    page = await openDesktop(root);
  });
  after(stopAll);

  it('asks to turn the stack over after the first sides, and goes at OK', async () => {
    await print('long', 'two-sided.prn');
    const dialog = prompt();
    await dialog.waitFor();
    assert.match(await dialog.innerText(), /turn the stack over/);
    await dialog.getByRole('button', { name: 'OK' }).click();
    await dialog.waitFor({ state: 'detached' });
  });

  it('stays away from a one-sided job', async () => {
    await print('none', 'one-sided.prn');
    // The prompt would be on the page within moments of the job's end; a one-sided job starts none.
    await delay(1500);
    assert.equal(await prompt().count(), 0);
  });
});
