// A person creates a watermark in the watermark editor in a real browser: the preview picture
// follows the text, the colour and the angle as they change, the colour list shows each colour's
// swatch, the position dialog places it bottom-right, and OK stores it for the printer. The font
// list offers the printer's fonts, and the size box takes a typed size, over a selection made with
// the keyboard or the mouse, and refuses what is out of its range.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  addPrinter, findChromium, freshRoot, openDesktop, runQvx as qvx, startProgram, stopAll, waitFor,
} from '../../platform/display/harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

describe('the watermark editor', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let root;
  let page;

  before(async () => {
    root = freshRoot();
    addPrinter(root, 'Demo', 'quorvex-demo.ppd', path.join(root, 'port.prn'));
    page = await openDesktop(root);
  });
  after(stopAll);

  async function retype(box, text) {
    await box.click();
    await box.press('End');
    await box.press('Shift+Home');
    await box.pressSequentially(text);
    await waitFor(async () => await box.inputValue() === text, `the typed ${text}`);
  }

  // The preview's picture once it differs from `before`.
  async function changedPicture(preview, before, what) {
    let now;
    await waitFor(async () => {
      now = await preview.getAttribute('src');
      return now && now !== before;
    }, `the preview after ${what}`);
    return now;
  }

  it('creates a red dynamic watermark bottom-right, the preview following each change', async () => {
    const program = startProgram('watermark_editor_program', root, ['Demo']);
    const editor = page.getByRole('dialog', { name: 'Add Watermark' });
    await editor.waitFor();
    const ok = editor.getByRole('button', { name: 'OK' });
    assert.equal(await ok.isDisabled(), true, 'OK waits for a name and a text');
    const preview = editor.getByRole('img', { name: 'Preview' });
    await preview.waitFor();
    let picture = await preview.getAttribute('src');

    await retype(editor.getByRole('textbox', { name: 'Name of Watermark:' }), 'Internal');
    await retype(editor.getByRole('textbox', { name: 'Watermark Text:' }), '%Username% %dateshort%');
    await editor.getByRole('checkbox', { name: 'Text contains dynamic watermarks' }).click();
    picture = await changedPicture(preview, picture, 'the text');
    assert.equal(await ok.isDisabled(), false);

    // Each colour is offered with its swatch, the picture its entry was drawn as.
    const colours = editor.getByRole('combobox', { name: 'Color:' });
    const swatches = colours.locator('option img');
    assert.equal(await swatches.count(), 13);
    assert.match(await swatches.first().getAttribute('src'), /^data:image\/png;base64,/);
    await colours.selectOption({ label: 'Red' });
    picture = await changedPicture(preview, picture, 'the colour');

    const angle = editor.getByRole('textbox', { name: 'Angle:' });
    await retype(angle, '45');
    picture = await changedPicture(preview, picture, 'the angle');
    await retype(angle, '0');
    picture = await changedPicture(preview, picture, 'the angle back at 0');

    await editor.getByRole('button', { name: 'Position Watermark...' }).click();
    const position = page.getByRole('dialog', { name: 'Position Watermark' });
    await position.waitFor();
    await position.getByRole('radio', { name: 'Bottom' }).click();
    await position.getByRole('radio', { name: 'Right' }).click();
    await position.getByRole('button', { name: 'OK' }).click();
    await position.waitFor({ state: 'detached' });
    await changedPicture(preview, picture, 'the position');

    await ok.click();
    assert.deepEqual(await program.exited, { code: 0, signal: null });
    assert.match(program.output, /^result=1 name=Internal$/m);
    assert.match(qvx(root, ['watermark', 'list', '-P', 'Demo']), /^Internal$/m);
    const stored = qvx(root, ['watermark', 'show', '-P', 'Demo', 'Internal']);
    assert.match(stored, /^text = %Username% %dateshort%$/m);
    assert.match(stored, /^color = 255$/m);
    assert.match(stored, /^position = 6$/m);
    assert.match(stored, /^angle = 0$/m);
    assert.match(stored, /^dynamicText = 1$/m);
  });

  it('offers the printer\'s fonts and takes a typed size, refusing 0, 600 and an empty box', async () => {
    const program = startProgram('watermark_editor_program', root, ['Demo']);
    const editor = page.getByRole('dialog', { name: 'Add Watermark' });
    await editor.waitFor();
    const fonts = editor.getByRole('combobox', { name: 'Font:' });
    const faces = await fonts.locator('option').allInnerTexts();
    assert.ok(faces.length > 1, `the printer's fonts: ${faces.join(', ')}`);
    assert.ok(faces.includes('Arial'), `Arial among ${faces.join(', ')}`);
    assert.deepEqual(faces, [...new Set(faces)], 'each face once');
    assert.equal(await fonts.evaluate((select) => select.selectedOptions[0]?.textContent), 'Arial');

    const alignOf = (box) => box.evaluate((element) => getComputedStyle(element).textAlign);
    assert.equal(await alignOf(editor.getByRole('textbox', { name: 'Intensity:' })), 'right');
    assert.equal(await alignOf(editor.getByRole('textbox', { name: 'Angle:' })), 'right');

    const size = editor.getByRole('combobox', { name: 'Font Size:' });
    assert.equal(await size.inputValue(), '72');
    // A refused text is put back, selected, so that the next typing replaces it.
    const putBack = async (what, value) => {
      await waitFor(async () => await size.inputValue() === value &&
        await size.evaluate((box) => [box.selectionStart, box.selectionEnd].join()) === `0,${value.length}`,
      `${value} put back selected after ${what}`);
    };
    await retype(size, '60');
    await size.press('End');
    await size.pressSequentially('0');
    await putBack('600', '60');
    await size.pressSequentially('0');
    await putBack('0', '60');
    await size.press('Backspace');
    await putBack('an emptied box', '60');
    await size.pressSequentially('14');
    await waitFor(async () => await size.inputValue() === '14', 'the typed 14');
    // Selected with the mouse, or with Ctrl+A, the number is typed over.
    const field = await size.boundingBox();
    await page.mouse.move(field.x + 2, field.y + field.height / 2);
    await page.mouse.down();
    await page.mouse.move(field.x + field.width - 24, field.y + field.height / 2, { steps: 4 });
    await page.mouse.up();
    await size.pressSequentially('16');
    await waitFor(async () => await size.inputValue() === '16', 'the 16 typed over the 14 selected with the mouse');
    await size.press('Control+A');
    await size.pressSequentially('15');
    await waitFor(async () => await size.inputValue() === '15', 'the 15 typed over the 16 selected with Ctrl+A');

    await retype(editor.getByRole('textbox', { name: 'Name of Watermark:' }), 'Sized');
    await retype(editor.getByRole('textbox', { name: 'Watermark Text:' }), 'Fourteen');
    await editor.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await program.exited, { code: 0, signal: null });
    const stored = qvx(root, ['watermark', 'show', '-P', 'Demo', 'Sized']);
    assert.match(stored, /^fontSize = 15$/m);
    assert.match(stored, /^fontFace = Arial$/m);
  });
});
