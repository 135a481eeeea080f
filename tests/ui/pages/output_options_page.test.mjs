// A person sets the output options in the printing preferences in a real browser, and the next
// `qvx print` job carries them: a confidential job with its PIN, a refused PIN that keeps the page,
// a fax whose cover page shows what the cover page dialog took, and the user name offered again.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  addPrinter, findChromium, freshRoot, hasGhostscript, openDesktop, showPreferences, runQvx as qvx, stopAll, waitFor,
} from '../../platform/display/harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');


describe('the Output Options page', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let root;
  let page;
  let document;

  before(async () => {
    root = freshRoot();
    addPrinter(root, 'Demo', 'quorvex-demo.ppd', path.join(root, 'port.prn'));
    document = path.join(sourceDir, 'samples', 'letter.ps');
    page = await openDesktop(root);
  });
  after(stopAll);

  // The preferences on the display, at the Output Options page.
  async function openPreferences() {
    const { program, sheet } = await showPreferences(page, root, 'Demo');
    await sheet.getByRole('tab', { name: 'Output Options' }).click();
    return { program, sheet };
  }

  async function choose(sheet, entry) {
    const option = sheet.getByRole('listbox', { name: 'Output to:' }).getByRole('option', { name: entry, exact: true });
    await option.click();
    await waitFor(async () => await option.getAttribute('aria-selected') === 'true', entry);
  }

  async function retype(box, text) {
    await box.click();
    await box.press('End');
    await box.press('Shift+Home');
    await box.press('Delete');
    await box.pressSequentially(text);
    await waitFor(async () => await box.inputValue() === text, `the typed ${text}`);
  }

  // Ticked as a person ticks a box: clicked only when it is not ticked yet.
  async function check(box) {
    if (!(await box.isChecked())) await box.click();
    await waitFor(() => box.isChecked(), 'the ticked box');
  }

  function print(name) {
    const job = path.join(root, name);
    qvx(root, ['print', '-P', 'Demo', '-o', job, document]);
    return fs.readFileSync(job, 'latin1');
  }

  it('holds a confidential job with the PIN typed, and refuses a PIN with a 7', async () => {
    const { program, sheet } = await openPreferences();
    await choose(sheet, 'Confidential Print');
    await retype(sheet.getByRole('textbox', { name: 'User Name:' }), 'ada');
    const pin = sheet.getByRole('textbox', { name: 'PIN: (####, 1-6)' });
    await retype(pin, '1237');
    await sheet.getByRole('button', { name: 'OK' }).click();
    const error = page.getByRole('dialog', { name: 'Error' });
    await error.waitFor();
    assert.match(await error.innerText(), /Invalid characters for PIN\. {2}Must be digits 1-6\./);
    await error.getByRole('button', { name: 'OK' }).click();
    await error.waitFor({ state: 'detached' });
    assert.equal(program.exitCode, null, 'the page is kept');

    await retype(pin, '1256');
    await sheet.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await program.exited, { code: 0, signal: null });

    const job = print('confidential.prn');
    assert.match(job, /@PJL SET HOLD = ON\r?\n/);
    assert.match(job, /@PJL SET HOLDTYPE = PRIVATE\r?\n/);
    assert.match(job, /@PJL SET HOLDKEY = "?1256"?\r?\n/);
  });

  it('offers the last user name again', async () => {
    const { program, sheet } = await openPreferences();
    const user = sheet.getByRole('textbox', { name: 'User Name:' });
    await waitFor(async () => await user.inputValue() === 'ada', 'the remembered name');
    await sheet.getByRole('button', { name: 'Cancel' }).click();
    await program.exited;
  });

  it('sends a fax whose cover page shows the sender and comments of the cover page dialog',
    { skip: hasGhostscript() ? false : 'ghostscript is not installed' }, async () => {
      const { program, sheet } = await openPreferences();
      await choose(sheet, 'Fax');
      await retype(sheet.getByRole('textbox', { name: "Recipient's Name:" }), 'Grace Hopper');
      await retype(sheet.getByRole('textbox', { name: "Recipient's Fax Number:" }), '555 0100');
      await retype(sheet.getByRole('textbox', { name: 'Station:' }), 'Front Desk');
      await check(sheet.getByRole('checkbox', { name: 'Send cover page' }));
      await sheet.getByRole('button', { name: 'Setup Cover Page' }).click();

      const cover = page.getByRole('dialog', { name: 'Enter Fax Cover Page Information' });
      await cover.waitFor();
      await check(cover.getByRole('checkbox', { name: "Include sender's information on cover page" }));
      await retype(cover.getByRole('textbox', { name: "Sender's Name:" }), 'Ada Lovelace');
      await check(cover.getByRole('checkbox', { name: 'Include comments on cover page' }));
      await retype(cover.getByRole('textbox', { name: 'Comments' }), 'Tables of Bernoulli numbers');
      await cover.getByRole('button', { name: 'OK' }).click();
      await cover.waitFor({ state: 'detached' });
      await sheet.getByRole('button', { name: 'OK' }).click();
      assert.deepEqual(await program.exited, { code: 0, signal: null });

      const jobPath = path.join(root, 'fax.prn');
      const job = print('fax.prn');
      assert.match(job, /555 0100/);
      const text = execFileSync('gs', ['-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=txtwrite', '-sOutputFile=-',
        jobPath], { encoding: 'utf8' });
      assert.match(text, /Ada Lovelace/);
      assert.match(text, /Tables of Bernoulli numbers/);
    });
});
