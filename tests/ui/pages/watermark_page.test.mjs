// A person makes a watermark of their own in the printing preferences in a real browser, prints
// with it and then removes it: "Internal" in red at the bottom right with the dynamic text
// "%Username% %dateshort%", made in the editor while its preview follows; chosen for the odd pages
// with "Draft" for the even ones, over the page; the next job, rendered by Ghostscript, has red
// ink near the bottom-right corner of its odd page and the grey Draft on its even page; removed
// again from the pick list, it is gone from the library.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  addPrinter, findChromium, freshRoot, hasGhostscript, openDesktop, showPreferences, runQvx, stopAll, waitFor,
} from '../../platform/display/harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// The pages of a job as pictures (binary PPM, which needs no decoder), 36 dots per inch.
function render(job, folder) {
  execFileSync('gs', ['-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=ppmraw', '-r36',
    `-sOutputFile=${path.join(folder, 'page%d.ppm')}`, job]);
  const pages = [];
  for (let n = 1; fs.existsSync(path.join(folder, `page${n}.ppm`)); ++n) {
    const bytes = fs.readFileSync(path.join(folder, `page${n}.ppm`));
    // "P6", width, height and the largest value, with comment lines between them.
    const header = bytes.toString('latin1', 0, 256).match(/^P6(?:\s+|#[^\n]*\n)+(\d+)(?:\s+|#[^\n]*\n)+(\d+)(?:\s+|#[^\n]*\n)+(\d+)\s/);
    assert.ok(header, `page ${n} is a PPM picture`);
    pages.push({ width: Number(header[1]), height: Number(header[2]), pixels: bytes.subarray(header[0].length) });
  }
  return pages;
}

// How many dots of a page's area (fractions of its width and height) the test accepts.
function count(page, area, accept) {
  let found = 0;
  for (let y = Math.floor(area.top * page.height); y < Math.floor(area.bottom * page.height); ++y) {
    for (let x = Math.floor(area.left * page.width); x < Math.floor(area.right * page.width); ++x) {
      const at = 3 * (y * page.width + x);
      if (accept(page.pixels[at], page.pixels[at + 1], page.pixels[at + 2])) ++found;
    }
  }
  return found;
}

const red = (r, g, b) => r > 200 && g < 60 && b < 60;
const draftGrey = (r, g, b) => Math.abs(r - 205) < 8 && Math.abs(g - 205) < 8 && Math.abs(b - 205) < 8;
const bottomRight = { left: 0.5, right: 1, top: 0.8, bottom: 1 };
const rest = { left: 0, right: 1, top: 0, bottom: 0.75 };
const middle = { left: 0.15, right: 0.85, top: 0.3, bottom: 0.7 };

describe('the Watermark page', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let root;
  let page;

  before(async () => {
    root = freshRoot();
    addPrinter(root, 'Demo', 'quorvex-demo.ppd', path.join(root, 'port.prn'));
    page = await openDesktop(root);
  });
  after(stopAll);

  // The preferences on the display, at the Watermark page.
  async function openPreferences() {
    const { program, sheet } = await showPreferences(page, root, 'Demo');
    await sheet.getByRole('tab', { name: 'Watermark', exact: true }).click();
    return { program, sheet };
  }

  // Typed over the box's whole text, as a person does where an empty box is not accepted.
  async function retype(box, text) {
    await box.click();
    await box.press('End');
    await box.press('Shift+Home');
    await box.pressSequentially(text);
    await waitFor(async () => await box.inputValue() === text, `the typed ${text}`);
  }

  async function pick(list, entry) {
    const option = list.getByRole('option', { name: entry, exact: true });
    await option.click();
    await waitFor(async () => await option.getAttribute('aria-selected') === 'true', entry);
  }

  async function check(control) {
    if (!(await control.isChecked())) await control.click();
    await waitFor(() => control.isChecked(), 'the checked control');
  }

  // The preview's picture is another after `change`.
  async function previewFollows(preview, change, what) {
    const before = await preview.getAttribute('src');
    assert.match(before ?? '', /^data:image\/png;base64,/, 'a painted preview');
    await change();
    await waitFor(async () => await preview.getAttribute('src') !== before, `the preview after ${what}`);
  }

  const printing = { skip: hasGhostscript() ? false : 'ghostscript is not installed' };

  it('makes "Internal" in the editor and prints it on odd pages with Draft on even ones', printing, async () => {
    const { program, sheet } = await openPreferences();
    await sheet.getByRole('button', { name: 'Add Watermark...' }).click();
    const editor = page.getByRole('dialog', { name: 'Add Watermark' });
    await editor.waitFor();
    const preview = editor.getByRole('img', { name: 'Preview' });
    await retype(editor.getByRole('textbox', { name: 'Name of Watermark:' }), 'Internal');
    await previewFollows(preview, () => retype(editor.getByRole('textbox', { name: 'Watermark Text:' }),
      '%Username% %dateshort%'), 'the text');
    await check(editor.getByRole('checkbox', { name: 'Text contains dynamic watermarks' }));
    await previewFollows(preview, () => editor.getByRole('combobox', { name: 'Color:' }).selectOption('Red'),
      'the colour');
    const angle = editor.getByRole('textbox', { name: 'Angle:' });
    await previewFollows(preview, () => retype(angle, '30'), 'the angle');
    await previewFollows(preview, () => retype(angle, '0'), 'the angle back at 0');

    await editor.getByRole('button', { name: 'Position Watermark...' }).click();
    const position = page.getByRole('dialog', { name: 'Position Watermark' });
    await position.waitFor();
    await check(position.getByRole('radio', { name: 'Bottom' }));
    await check(position.getByRole('radio', { name: 'Right' }));
    await position.getByRole('button', { name: 'OK' }).click();
    await position.waitFor({ state: 'detached' });
    await editor.getByRole('button', { name: 'OK' }).click();
    await editor.waitFor({ state: 'detached' });

    await check(sheet.getByRole('radio', { name: 'Odd Pages/Even Pages' }));
    await pick(sheet.getByRole('listbox', { name: 'Odd Pages' }), 'Internal');
    await pick(sheet.getByRole('listbox', { name: 'Even Pages' }), 'Draft');
    await check(sheet.getByRole('radio', { name: 'Over Page' }));
    await sheet.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await program.exited, { code: 0, signal: null });

    const job = path.join(root, 'watermarked.prn');
    runQvx(root, ['print', '-P', 'Demo', '-o', job, path.join(sourceDir, 'samples', 'letter.ps')]);
    const folder = fs.mkdtempSync(path.join(root, 'pages-'));
    const [odd, even] = render(job, folder);
    assert.ok(odd && even, 'two pages');
    assert.ok(count(odd, bottomRight, red) > 100, 'red ink near the bottom-right corner of the odd page');
    assert.equal(count(odd, rest, red), 0, 'and nowhere above it');
    assert.equal(count(even, { left: 0, right: 1, top: 0, bottom: 1 }, red), 0, 'no red on the even page');
    assert.ok(count(even, middle, draftGrey) > 500, 'the grey Draft across the even page');
    assert.ok(count(odd, middle, draftGrey) < count(even, middle, draftGrey) / 10, 'no Draft on the odd page');
  });

  it('opens the watermark double-clicked in the edit list in the editor', async () => {
    const { program, sheet } = await openPreferences();
    await sheet.getByRole('button', { name: 'Edit Watermark...' }).click();
    const choose = page.getByRole('dialog', { name: 'Select a Watermark to Edit' });
    await choose.waitFor();
    await choose.getByRole('listbox', { name: 'Defined Watermarks' }).getByRole('option', { name: 'Internal' }).dblclick();
    const editor = page.getByRole('dialog', { name: 'Edit Watermark' });
    await editor.waitFor();
    assert.equal(await editor.getByRole('textbox', { name: 'Name of Watermark:' }).inputValue(), 'Internal');
    assert.equal(await editor.getByRole('textbox', { name: 'Watermark Text:' }).inputValue(), '%Username% %dateshort%');
    await editor.getByRole('button', { name: 'Cancel' }).click();
    await editor.waitFor({ state: 'detached' });
    await sheet.getByRole('button', { name: 'Cancel' }).click();
    await program.exited;
  });

  it('removes "Internal" from the pick list and from the library', async () => {
    assert.match(runQvx(root, ['watermark', 'list', '-P', 'Demo']), /^Internal$/m);
    const { program, sheet } = await openPreferences();
    await sheet.getByRole('button', { name: 'Remove Watermark...' }).click();
    const remove = page.getByRole('dialog', { name: 'Select Watermark(s) to Remove' });
    await remove.waitFor();
    const button = remove.getByRole('button', { name: 'Remove', exact: true });
    assert.equal(await button.isDisabled(), true, 'nothing chosen yet');
    const defined = remove.getByRole('listbox', { name: 'Defined Watermarks' });
    // Each click turns one name on or off.
    await pick(defined, 'Draft');
    await pick(defined, 'Internal');
    assert.equal(await defined.getByRole('option', { name: 'Draft' }).getAttribute('aria-selected'), 'true');
    await defined.getByRole('option', { name: 'Draft' }).click();
    await waitFor(async () => await defined.getByRole('option', { name: 'Draft' }).getAttribute('aria-selected')
      === 'false', 'Draft turned off');
    await button.click();
    const warning = page.getByRole('dialog', { name: 'Warning' });
    await warning.waitFor();
    assert.match(await warning.innerText(), /Are you sure you want to permanently remove the selected watermark\(s\)\?/);
    await warning.getByRole('button', { name: 'Yes' }).click();
    await warning.waitFor({ state: 'detached' });
    const left = remove.getByRole('listbox', { name: 'Defined Watermarks' });
    await waitFor(async () => (await left.getByRole('option').allInnerTexts()).every((name) => name !== 'Internal'),
      'the list without Internal');
    await remove.locator('button.control', { hasText: 'Close' }).click();
    await remove.waitFor({ state: 'detached' });
    const odd = sheet.getByRole('listbox', { name: 'Odd Pages' });
    await waitFor(async () => await odd.getByRole('option', { name: '(None)' }).getAttribute('aria-selected') === 'true',
      'the odd pages back at (None)');
    await sheet.getByRole('button', { name: 'Cancel' }).click();
    await program.exited;
    const library = runQvx(root, ['watermark', 'list', '-P', 'Demo']);
    assert.doesNotMatch(library, /^Internal$/m);
    assert.match(library, /^Draft$/m, 'the name turned off again is kept');
  });
});
