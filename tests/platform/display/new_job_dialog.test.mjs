// A person fills a dialog shown by a program's own dialog procedure, through the page in a real
// browser, and the procedure reads exactly what the person did.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  findChromium, freshRoot, launchBrowser, startDisplay, startProgram, stopAll, waitFor,
} from './harness.mjs';

describe('a dialog on the display', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let root;
  let display;
  let browser;
  let page;

  before(async () => {
    root = freshRoot();
    display = await startDisplay(root);
    browser = await launchBrowser();
    page = await browser.newPage();
    await page.goto(display.url);
  });
  after(stopAll);

  it('gets the name typed, the box ticked and the entry chosen, and ends with OK on Enter', async () => {
    const program = startProgram('new_job_dialog_program', root);
    const dialog = page.getByRole('dialog', { name: 'New job' });
    await dialog.waitFor();
    const name = dialog.getByRole('textbox', { name: 'Name:' });
    await name.click();
    await name.pressSequentially('Ada');
    await waitFor(async () => await name.inputValue() === 'Ada', 'the typed name');
    const urgent = dialog.getByRole('checkbox', { name: 'Urgent' });
    await urgent.click();
    await waitFor(() => urgent.isChecked(), 'the ticked box');
    const normal = dialog.getByRole('listbox', { name: 'Priority:' }).getByRole('option', { name: 'Normal' });
    await normal.click();
    await waitFor(async () => await normal.getAttribute('aria-selected') === 'true', 'the chosen entry');
    await page.keyboard.press('Enter');
    assert.deepEqual(await program.exited, { code: 0, signal: null });
    assert.equal(program.output, 'result=1 name=Ada urgent=1 choice=1\n');
    await dialog.waitFor({ state: 'detached' });
  });

  it('shows the windows of two programs side by side, and ends one with Cancel from its title bar', async () => {
    const first = startProgram('new_job_dialog_program', root);
    const second = startProgram('new_job_dialog_program', root);
    const dialogs = page.getByRole('dialog', { name: 'New job' });
    await waitFor(async () => await dialogs.count() === 2, 'both dialogs');
    await dialogs.last().getByRole('button', { name: 'Close' }).click();
    await waitFor(async () => await dialogs.count() === 1, 'one dialog closed');
    await dialogs.first().getByRole('button', { name: 'Cancel' }).click();
    const ended = await Promise.all([first.exited, second.exited]);
    assert.deepEqual(ended.map((e) => e.code), [1, 1]);
    assert.match(first.output, /^result=2 /);
    assert.match(second.output, /^result=2 /);
  });

  it('comes back on a display server started again for the root, and still takes input there', async () => {
    const program = startProgram('new_job_dialog_program', root);
    await page.getByRole('dialog', { name: 'New job' }).waitFor();
    display.child.kill('SIGTERM');
    await display.child.exited;
    display = await startDisplay(root);
    await page.goto(display.url);
    const dialog = page.getByRole('dialog', { name: 'New job' });
    await dialog.waitFor();
    await dialog.getByRole('textbox', { name: 'Name:' }).pressSequentially('Bo');
    await waitFor(async () => await dialog.getByRole('textbox', { name: 'Name:' }).inputValue() === 'Bo', 'the name');
    await dialog.getByRole('button', { name: 'OK' }).click();
    await program.exited;
    assert.equal(program.output, 'result=1 name=Bo urgent=0 choice=-1\n');
  });
});
