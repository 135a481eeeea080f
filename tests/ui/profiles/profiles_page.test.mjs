// A person keeps a set of printing preferences as a personal profile in a real browser: A4, four
// pages per sheet, a confidential job for "alice" and the "Confidential" watermark saved as "Board
// pack"; the factory defaults loaded bring the next job back to the defaults; "Board pack" loaded
// again brings A4, 4-up, the hold lines and the watermark back to the next job; exported, removed and imported, it is the same profile; and
// the import and export wizards on the display, with their question and checks.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  addPrinter, findChromium, freshRoot, openDesktop, showPreferences, runQvx as qvx, startProgram, stopAll, waitFor,
} from '../../platform/display/harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const document = path.join(sourceDir, 'samples', 'letter.ps');
const profileKey = 'HKCU\\Software\\Quorvex\\PSPlugIn\\Quorvex Demo PS\\Profiles';

describe('the Profiles page', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let root;
  let page;

  before(async () => {
    root = freshRoot();
    addPrinter(root, 'Demo', 'quorvex-demo.ppd', path.join(root, 'port.prn'));
    page = await openDesktop(root);
  });
  after(stopAll);

  const openPreferences = () => showPreferences(page, root, 'Demo');

  async function tab(sheet, name) {
    await sheet.getByRole('tab', { name, exact: true }).click();
  }

  async function chooseCore(sheet, label, entry) {
    const list = sheet.getByRole('combobox', { name: label, exact: true });
    await list.selectOption({ label: entry });
    await waitFor(async () => (await list.evaluate((e) => e.selectedOptions[0]?.textContent)) === entry, entry);
  }

  async function retype(box, text) {
    await box.click();
    await box.press('End');
    await box.press('Shift+Home');
    await box.press('Delete');
    await box.pressSequentially(text);
    await waitFor(async () => await box.inputValue() === text, `the typed ${text}`);
  }

  function shown(sheet) {
    return sheet.getByRole('textbox', { name: 'Currently Loaded Personal Profile:' });
  }

  async function waitShown(sheet, name) {
    await waitFor(async () => await shown(sheet).inputValue() === name, `"${name}" shown`);
  }

  function print(name) {
    const job = path.join(root, name);
    qvx(root, ['print', '-P', 'Demo', '-o', job, document]);
    return fs.readFileSync(job, 'latin1');
  }

  function assertBoardPack(job) {
    assert.match(job, /\*PageSize A4/);
    assert.match(job, / 2 2 definenup/);
    assert.match(job, /@PJL SET USERNAME = "alice"\r?\n/);
    assert.match(job, /@PJL SET HOLD = ON\r?\n/);
    assert.match(job, /@PJL SET HOLDTYPE = PRIVATE\r?\n/);
    assert.match(job, /@PJL SET HOLDKEY = "1256"\r?\n/);
    assert.match(job, /\(CONFIDENTIAL\) [\d.]+ [\d.]+ 45 Qt/, 'the watermark drawn on the page');
  }

  function assertDefaults(job) {
    assert.match(job, /\*PageSize Letter/);
    assert.doesNotMatch(job, /definenup/);
    assert.doesNotMatch(job, /@PJL SET HOLD/);
    assert.doesNotMatch(job, /\(CONFIDENTIAL\) /);
  }

  it('saves the settings as a profile, and goes back to the factory defaults', async () => {
    const { program, sheet } = await openPreferences();
    await tab(sheet, 'Layout');
    await chooseCore(sheet, 'Pages per Sheet:', '4');
    await tab(sheet, 'Paper/Quality');
    await chooseCore(sheet, 'Paper Size:', 'A4');
    await tab(sheet, 'Output Options');
    const confidential = sheet.getByRole('listbox', { name: 'Output to:' })
      .getByRole('option', { name: 'Confidential Print', exact: true });
    await confidential.click();
    await waitFor(async () => await confidential.getAttribute('aria-selected') === 'true', 'Confidential Print');
    await retype(sheet.getByRole('textbox', { name: 'User Name:' }), 'alice');
    await retype(sheet.getByRole('textbox', { name: 'PIN: (####, 1-6)' }), '1256');
    await tab(sheet, 'Watermark');
    const allPages = sheet.getByRole('radio', { name: 'All Pages' });
    await allPages.click();
    await waitFor(() => allPages.isChecked(), 'All Pages');
    const watermark = sheet.getByRole('listbox', { name: 'All Pages' })
      .getByRole('option', { name: 'Confidential', exact: true });
    await watermark.click();
    await waitFor(async () => await watermark.getAttribute('aria-selected') === 'true', 'Confidential');

    await tab(sheet, 'Profiles');
    await waitShown(sheet, '<Unknown Profile>');
    await sheet.getByRole('button', { name: 'Save...' }).click();
    const dialog = page.getByRole('dialog', { name: 'Save a Personal Profile' });
    await dialog.waitFor();
    await retype(dialog.getByRole('textbox', { name: 'Enter a descriptive name for this profile:' }), 'Board pack');
    await dialog.getByRole('button', { name: 'OK' }).click();
    await dialog.waitFor({ state: 'detached' });
    await waitShown(sheet, 'Board pack');
    const entry = sheet.getByRole('listbox', { name: 'Available Personal Profiles:' })
      .getByRole('option', { name: 'Board pack', exact: true });
    await entry.waitFor();

    const factory = sheet.getByRole('button', { name: 'Load Factory Defaults' });
    await factory.click();
    await waitShown(sheet, 'Factory Defaults');
    assert.equal(await factory.isEnabled(), false, 'the factory defaults are what is shown');
    await sheet.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await program.exited, { code: 0, signal: null });
    assertDefaults(print('factory.prn'));
  });

  it('loads the profile again, and the next job has its settings', async () => {
    const { program, sheet } = await openPreferences();
    await tab(sheet, 'Profiles');
    await waitShown(sheet, 'Factory Defaults');
    await sheet.getByRole('listbox', { name: 'Available Personal Profiles:' })
      .getByRole('option', { name: 'Board pack', exact: true }).click();
    const load = sheet.getByRole('button', { name: 'Load', exact: true });
    await waitFor(() => load.isEnabled(), 'Load enabled for another profile');
    await load.click();
    await waitShown(sheet, 'Board pack');
    await waitFor(() => sheet.getByRole('button', { name: 'Apply' }).isEnabled(), 'the sheet changed');
    await sheet.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await program.exited, { code: 0, signal: null });
    assertBoardPack(print('board-pack.prn'));
  });

  it('exports the profile, and imports it back equal after it was removed', async () => {
    const stored = () => qvx(root, ['reg', 'query', `${profileKey}\\Board pack`]);
    const before = stored();
    const file = path.join(root, 'board.dcf');
    qvx(root, ['profile', 'export', '-P', 'Demo', 'Board pack', file]);
    assert.match(fs.readFileSync(file, 'utf8'), /^profile = Board pack$/m);
    qvx(root, ['reg', 'delete', `${profileKey}\\Board pack`, '/f']);
    assert.equal(qvx(root, ['profile', 'list', '-P', 'Demo']), '');
    qvx(root, ['profile', 'import', '-P', 'Demo', file]);
    assert.equal(qvx(root, ['profile', 'list', '-P', 'Demo']), 'Board pack\n');
    assert.equal(stored(), before, 'value for value');
  });

  it('imports and exports through the wizards on the display', async () => {
    const file = path.join(root, 'board.dcf');
    const importer = startProgram('qvx', root, ['profile', 'import', '-P', 'Demo', file, '--dialog']);
    const wizard = page.getByRole('dialog', { name: 'Personal Profiles - Import' });
    await wizard.waitFor();
    assert.equal(await wizard.getByRole('textbox', { name: '.DCF File Name:' }).inputValue(), file);
    await wizard.getByRole('button', { name: 'Next >' }).click();
    const name = wizard.getByRole('textbox', { name: 'Personal Profile Name:' });
    await name.waitFor();
    assert.equal(await name.inputValue(), 'Board pack', 'the name the file holds');
    await wizard.getByRole('button', { name: 'Finish' }).click();
    const taken = page.getByRole('dialog', { name: 'Personal Profiles', exact: true });
    await taken.waitFor();
    assert.match(await taken.innerText(), /"Board pack" is already being used for another Personal Profile\./);
    await taken.getByRole('button', { name: 'OK' }).click();
    await retype(name, 'Board pack 2');
    await wizard.getByRole('button', { name: 'Finish' }).click();
    assert.deepEqual(await importer.exited, { code: 0, signal: null });
    assert.equal(qvx(root, ['profile', 'list', '-P', 'Demo']), 'Board pack\nBoard pack 2\n');

    const kept = fs.readFileSync(file, 'utf8');
    const exporter = startProgram('qvx', root, ['profile', 'export', '-P', 'Demo', 'Board pack 2', file, '--dialog']);
    const exportWizard = page.getByRole('dialog', { name: 'Personal Profiles - Export' }).first();
    await exportWizard.waitFor();
    await exportWizard.getByRole('button', { name: 'Next >' }).click();
    const question = page.getByRole('dialog', { name: 'Personal Profiles - Export' }).filter({ hasText: 'already exists' });
    await question.waitFor();
    await question.getByRole('button', { name: 'No' }).click();
    await question.waitFor({ state: 'detached' });
    assert.equal(fs.readFileSync(file, 'utf8'), kept, 'No keeps the file');
    await exportWizard.getByRole('button', { name: 'Next >' }).click();
    await question.waitFor();
    await question.getByRole('button', { name: 'Yes' }).click();
    const description = exportWizard.getByRole('textbox', { name: 'Profile Short Description:' });
    await description.waitFor();
    await retype(description, 'Board papers, second set');
    await exportWizard.getByRole('button', { name: 'Finish' }).click();
    assert.deepEqual(await exporter.exited, { code: 0, signal: null });
    const exported = fs.readFileSync(file, 'utf8');
    assert.match(exported, /^profile = Board pack 2$/m);
    assert.match(exported, /^description = Board papers, second set$/m);
  });
});
