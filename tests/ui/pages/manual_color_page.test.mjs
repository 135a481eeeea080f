// A person sets manual colour in the printing preferences in a real browser, and the next
// `qvx print` job carries it: manual correction with sRGB Display for text, manual colour balance
// with yellow at -3 and toner saving on, in the order the printer reads them. A printer without
// manual colour correction has no Manual Color page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  addPrinter, findChromium, freshRoot, openDesktop, showPreferences, runQvx as qvx, stopAll, waitFor,
} from '../../platform/display/harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

describe('the Manual Color page', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let root;
  let page;

  before(async () => {
    root = freshRoot();
    for (const [name, ppd] of [['Demo', 'quorvex-demo.ppd'], ['Basic', 'quorvex-basic.ppd']]) {
      addPrinter(root, name, ppd, path.join(root, `${name}.prn`));
    }
    page = await openDesktop(root);
  });
  after(stopAll);

  const openPreferences = (printer) => showPreferences(page, root, printer);

  async function choose(box, entry) {
    await box.selectOption(entry);
    await waitFor(async () => await box.inputValue() === entry, entry);
  }

  async function openDialog(sheet, button, title) {
    await sheet.getByRole('button', { name: button }).click();
    const dialog = page.getByRole('dialog', { name: title });
    await dialog.waitFor();
    return dialog;
  }

  async function closeDialog(dialog) {
    await dialog.getByRole('button', { name: 'OK' }).click();
    await dialog.waitFor({ state: 'detached' });
  }

  it('prints with manual correction, yellow balance at -3 and toner saving on', async () => {
    const { program, sheet } = await openPreferences('Demo');
    await sheet.getByRole('tab', { name: 'Manual Color' }).click();
    const configureCorrection = sheet.getByRole('button', { name: 'Configure Color Correction' });
    assert.equal(await configureCorrection.isDisabled(), true, 'the printer setting needs no configuring');
    const tintwiseLabel = sheet.getByText('Tintwise (TM)', { exact: true });
    assert.equal(await tintwiseLabel.evaluate((label) => getComputedStyle(label).color), 'rgb(0, 0, 0)',
      'the label after the disabled Configure Color Balance button is not greyed');
    await choose(sheet.getByRole('combobox', { name: 'Color Correction' }), 'Manual');
    await waitFor(async () => !(await configureCorrection.isDisabled()), 'the enabled Configure button');

    const correction = await openDialog(sheet, 'Configure Color Correction', 'Manual Color Correction Settings');
    await choose(correction.getByRole('combobox', { name: 'Text', exact: true }), 'sRGB Display');
    await closeDialog(correction);

    await choose(sheet.getByRole('combobox', { name: 'Color Balance' }), 'Manual');
    const balance = await openDialog(sheet, 'Configure Color Balance', 'Configure Color Balance');
    const yellow = balance.getByRole('slider', { name: 'Yellow' });
    assert.equal(await yellow.getAttribute('min'), '-5');
    assert.equal(await yellow.getAttribute('max'), '5');
    assert.deepEqual(await yellow.evaluate((slider) => [...slider.list.options].map((tick) => Number(tick.value))),
      [-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5], 'a tick at every value');
    await yellow.focus();
    for (let press = 0; press < 3; ++press) await yellow.press('ArrowLeft');
    await waitFor(async () => await yellow.inputValue() === '-3', 'the yellow slider at -3');
    await closeDialog(balance);

    await choose(sheet.getByRole('combobox', { name: 'Tintwise (TM)' }), 'On');
    await sheet.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await program.exited, { code: 0, signal: null });

    const jobPath = path.join(root, 'color.prn');
    qvx(root, ['print', '-P', 'Demo', '-o', jobPath, path.join(sourceDir, 'samples', 'letter.ps')]);
    const job = fs.readFileSync(jobPath, 'latin1');
    const lines = ['@PJL SET QCOLORCORRECTION = MANUAL', '@PJL SET QMANUALCOLORRGBTEXT = SRGBDISPLAY',
      '@PJL SET QCOLORBALANCEYELLOW = -3', '@PJL SET QTINTWISE = ON'];
    const at = lines.map((line) => job.indexOf(`${line}\n`));
    for (const [i, line] of lines.entries()) assert.notEqual(at[i], -1, `the job carries ${line}`);
    assert.deepEqual([...at].sort((a, b) => a - b), at, 'in the order the printer reads them');
  });

  it('is not offered for a printer without manual colour correction', async () => {
    const { program, sheet } = await openPreferences('Basic');
    await sheet.getByRole('tab', { name: 'About' }).waitFor();
    assert.equal(await sheet.getByRole('tab', { name: 'Manual Color' }).count(), 0);
    await sheet.getByRole('button', { name: 'Cancel' }).click();
    await program.exited;
  });
});
