// A person opens the printing preferences and the printer properties in a real browser: the tabs
// in their order for each bundled printer, Apply waking at the first change, A4 and two pages per
// sheet reaching the next `qvx print` job, Cancel keeping the job as it was, Help opening the
// driver's help beside the sheet, and the About page's rows.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  addPrinter, findChromium, freshRoot, hasGhostscript, openDesktop, runQvx as qvx, startProgram, stopAll, waitFor,
} from '../../platform/display/harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const document = path.join(sourceDir, 'samples', 'letter.ps');


// The sheets Ghostscript prints of a job file (it reads past the PJL around the PostScript).
function sheets(jobPath) {
  const run = spawnSync('gs', ['-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=bbox', jobPath], { encoding: 'latin1' });
  assert.equal(run.status, 0, run.stderr);
  return (run.stderr.match(/^%%BoundingBox:/gm) || []).length;
}

// The document sheet's pages: the core driver's three, then the plug-in's in their order, each
// under the printer description's features.
const documentPages = [
  { tab: 'Layout', on: () => true },
  { tab: 'Paper/Quality', on: () => true },
  { tab: 'Advanced', on: () => true },
  { tab: 'Output Options', on: (f) => f.FaxCard === 'True' || 'HasPrintandHold' in f },
  { tab: 'Watermark', on: () => true },
  { tab: 'Manual Color', on: (f) => 'HasManualColorCorrection' in f },
  { tab: 'Profiles', on: () => true },
  { tab: 'About', on: () => true },
];

// The description's features and their defaults, as `*DefaultKEY: VALUE` lines give them.
function featureDefaults(ppd) {
  const features = {};
  for (const [, key, value] of fs.readFileSync(ppd, 'latin1').matchAll(/^\*Default(\w+):\s*(\S+)/gm)) features[key] = value;
  return features;
}

function expectedTabs(features) {
  return documentPages.filter((p) => p.on(features)).map((p) => p.tab);
}

describe('the printing preferences and printer properties',
  { skip: findChromium() ? false : 'chromium is not installed' }, () => {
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
    // A test that failed with its sheet open leaves no sheet in the way of the next one.
    let shown = null;
    afterEach(async () => {
      if (shown && shown.exitCode === null) {
        shown.kill('SIGTERM');
        await shown.exited;
      }
    });

    async function open(args, caption) {
      const program = startProgram('qvx', root, args);
      shown = program;
      const sheet = page.getByRole('dialog', { name: caption, exact: true });
      await sheet.waitFor();
      return { program, sheet };
    }

    function preferences(printer) {
      return open(['preferences', '-P', printer], `${printer} Printing Preferences`);
    }

    async function tabs(sheet) {
      return (await sheet.getByRole('tab').allTextContents()).map((t) => t.trim());
    }

    async function choose(sheet, tab, label, entry) {
      await sheet.getByRole('tab', { name: tab, exact: true }).click();
      const list = sheet.getByRole('combobox', { name: label, exact: true });
      await list.selectOption({ label: entry });
      await waitFor(async () => (await list.evaluate((e) => e.selectedOptions[0]?.textContent)) === entry, entry);
    }

    // The next job's file and text.
    function print(name) {
      const file = path.join(root, name);
      qvx(root, ['print', '-P', 'Demo', '-o', file, document]);
      return { file, text: fs.readFileSync(file, 'latin1') };
    }

    // Whole on the desktop a person sees, every tab whole on its sheet.
    async function assertInView(sheet) {
      const within = (inner, outer) => inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5
        && inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;
      const box = await sheet.boundingBox();
      assert.ok(within(box, await page.locator('#desktop').boundingBox()), 'the sheet lies on the desktop');
      for (const tab of await sheet.getByRole('tab').all())
        assert.ok(within(await tab.boundingBox(), box), `the tab "${await tab.textContent()}" shows whole`);
    }

    it('shows the pages of each printer in their order', async () => {
      for (const [printer, ppd] of [['Demo', 'quorvex-demo.ppd'], ['Basic', 'quorvex-basic.ppd']]) {
        const { program, sheet } = await preferences(printer);
        assert.deepEqual(await tabs(sheet), expectedTabs(featureDefaults(path.join(sourceDir, 'printers', ppd))));
        await assertInView(sheet);
        await sheet.getByRole('button', { name: 'Cancel' }).click();
        assert.equal((await program.exited).code, 1);
      }
      const { program, sheet } = await open(['printer', 'properties', 'Demo'], 'Demo Properties');
      assert.deepEqual(await tabs(sheet), ['Device Settings', 'About']);
      await assertInView(sheet);
      await sheet.getByRole('button', { name: 'Cancel' }).click();
      await program.exited;
    });

    it('keeps the next job as it was after Cancel, and wakes Apply only at a change', async () => {
      const before = print('before-cancel.prn');
      if (hasGhostscript()) assert.equal(sheets(before.file), 2);
      const { program, sheet } = await preferences('Demo');
      const apply = sheet.getByRole('button', { name: 'Apply' });
      assert.equal(await apply.isEnabled(), false, 'Apply before any change');
      await choose(sheet, 'Layout', 'Pages per Sheet:', '2');
      await waitFor(() => apply.isEnabled(), 'Apply enabled by the change');
      await choose(sheet, 'Paper/Quality', 'Paper Size:', 'A4');
      await sheet.getByRole('button', { name: 'Cancel' }).click();
      const exited = await program.exited;
      assert.equal(exited.code, 1);
      assert.match(program.errors, /cancelled/);
      const after = print('after-cancel.prn');
      assert.match(after.text, /%%BoundingBox: 0 0 612 792/);
      assert.match(after.text, /\*PageSize Letter/);
      assert.doesNotMatch(after.text, /definenup/);
      if (hasGhostscript()) assert.equal(sheets(after.file), 2);
    });

    it('prints the next job on A4 with two pages per sheet after OK', async () => {
      const { program, sheet } = await preferences('Demo');
      await choose(sheet, 'Layout', 'Pages per Sheet:', '2');
      await choose(sheet, 'Paper/Quality', 'Paper Size:', 'A4');
      await sheet.getByRole('button', { name: 'OK' }).click();
      assert.deepEqual(await program.exited, { code: 0, signal: null });
      const job = print('a4-2up.prn');
      assert.match(job.text, /\*PageSize A4/);
      assert.match(job.text, /%%BoundingBox: 0 0 595 842/);
      assert.match(job.text, / 2 1 definenup/);
      if (hasGhostscript()) assert.equal(sheets(job.file), 1, 'the letter\'s two pages on one sheet');
    });

    it('opens the help beside the sheet from a page of the plug-in and of the core driver', async () => {
      const { program, sheet } = await preferences('Demo');
      const desktopWidth = await page.locator('#desktop').evaluate((e) => e.clientWidth);
      for (const tab of ['About', 'Layout']) {
        await sheet.getByRole('tab', { name: tab, exact: true }).click();
        await sheet.getByRole('button', { name: 'Help' }).click();
        const help = page.getByRole('dialog', { name: /- Help$/ });
        await help.waitFor();
        if (tab === 'About') {
          // The sheet's right edge at the middle of the desktop, the help of its width beside it.
          const s = await sheet.boundingBox();
          const h = await help.boundingBox();
          const width = Math.round(s.width);
          const left = Math.max(0, Math.trunc(desktopWidth / 2) - width);
          const desk = await page.locator('#desktop').boundingBox();
          assert.equal(Math.round(s.x - desk.x), left);
          assert.equal(Math.round(h.x - desk.x), left + width);
          assert.equal(Math.round(h.width), Math.min(width, desktopWidth - left - width));
          assert.equal(Math.round(h.y), Math.round(s.y));
          assert.equal(Math.round(h.height), Math.round(s.height));
        }
        await help.getByRole('button', { name: 'Close' }).click();
        await help.waitFor({ state: 'detached' });
      }
      await sheet.getByRole('button', { name: 'Cancel' }).click();
      await program.exited;
    });

    it('names the model, the version and the driver files on the About page', async () => {
      const { program, sheet } = await preferences('Demo');
      await sheet.getByRole('tab', { name: 'About', exact: true }).click();
      await sheet.getByText('Quorvex Demo PS Driver', { exact: true }).waitFor();
      await sheet.getByText('Version 3.0', { exact: true }).waitFor();
      const rows = (await sheet.getByRole('listbox').getByRole('option').allInnerTexts()).map((r) => r.split(/\s*\n\s*|\t/));
      const files = rows.map((r) => r[0]);
      assert.deepEqual(files, [...files].sort(), 'rows sorted by file name');
      // The platform's library is the driver's config file and its driver file: one row.
      assert.deepEqual(files, [...new Set(files)], `each file once: ${files.join(', ')}`);
      const row = (name) => rows.find((r) => r[0] === name);
      assert.ok(row('libqvxplatform.so'), `libqvxplatform.so among ${files.join(', ')}`);
      assert.ok(row('panelkit.so'), `panelkit.so among ${files.join(', ')}`);
      assert.ok(row('jobscribe.so'), `jobscribe.so among ${files.join(', ')}`);
      assert.match(row('panelkit.so')[1], /^\d+(\.\d+)+$/);
      // The versions stand in one column under its header, whatever the length of the names.
      const list = sheet.getByRole('listbox');
      const headerBox = await list.getByText('Version', { exact: true }).boundingBox();
      const starts = await list.getByRole('option').evaluateAll((options) =>
        options.map((option) => option.children[1].getBoundingClientRect().left));
      assert.ok(starts.every((x) => Math.abs(x - headerBox.x) < 1), `versions at ${starts} under the header at ${headerBox.x}`);
      await sheet.getByRole('button', { name: 'Cancel' }).click();
      await program.exited;
    });
  });
