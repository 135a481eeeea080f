// The desktop page against the display server, with the test speaking for a program on the display
// socket: what a window's state shows (roles, names, states), and what a person's input sends back.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  connectAsProgram, findChromium, freshRoot, launchBrowser, startDisplay, stopAll, waitFor,
} from './harness.mjs';

const TOP = 100;

function control(h, kind, fields = {}) {
  return {
    h, id: h, kind, text: '', name: '', rect: [10, 10 + (h - TOP) * 4, 150, 30 + (h - TOP) * 4],
    enabled: true, visible: true, focused: false, password: false, multiline: false, readOnly: false,
    checked: 0, items: [], selected: [], min: 0, max: 0, pos: 0, ...fields,
  };
}

// One 1x1 red pixel.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';

function dialog(overrides = {}) {
  return {
    hwnd: TOP, caption: 'Job  options', rect: [40, 30, 460, 430], client: [43, 52, 457, 427], owner: 0,
    enabled: true, visible: true, tabs: [], currentTab: -1,
    controls: [
      control(104, 'static', { text: '&Name:' }),
      control(108, 'edit', { name: 'Name:', focused: true }),
      control(112, 'static', { text: '&PIN:' }),
      control(116, 'edit', { name: 'PIN:', password: true }),
      control(120, 'checkbox', { text: '&Urgent', name: 'Urgent', checked: 1 }),
      control(124, 'radio', { text: 'Two  spaces', name: 'Two  spaces' }),
      control(128, 'listbox', { name: 'Tray:', items: ['Upper', 'Lower', 'Manual'], selected: [0] }),
      control(132, 'combobox', { name: 'Paper:', readOnly: true, items: ['A4', 'Letter'], selected: [1] }),
      control(136, 'updown', { name: 'Copies:', min: 1, max: 99, pos: 3 }),
      control(140, 'trackbar', { name: 'Darkness:', min: 0, max: 10, pos: 4 }),
      control(144, 'picture', { name: 'Preview', png: PNG }),
      control(148, 'button', { text: '&Help', name: 'Help', enabled: false }),
      control(152, 'button', { text: 'Hidden', name: 'Hidden', visible: false }),
      control(156, 'tab', { name: 'Pages', items: ['Layout', 'Paper/Quality'], selected: [1] }),
      control(160, 'defbutton', { text: 'OK', name: 'OK' }),
      control(164, 'button', { text: 'Cancel', name: 'Cancel' }),
    ],
    ...overrides,
  };
}

// What the display module writes for a window's report.
function show(program, type, state) {
  program.send({ t: type, hwnd: state.hwnd, w: state });
}

describe('the desktop page', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let display;
  let program;
  let browser;
  let page;
  let window;

  before(async () => {
    display = await startDisplay(freshRoot());
    program = await connectAsProgram(display.socket);
    show(program, 'shown', dialog());
    browser = await launchBrowser();
    page = await browser.newPage();
    await page.goto(display.url);
    window = page.getByRole('dialog', { name: 'Job  options' });
    await window.waitFor();
  });
  after(stopAll);

  it('draws each control as an element with its role, name and state', async () => {
    const byRole = [
      ['textbox', 'Name:'], ['checkbox', 'Urgent'], ['radio', 'Two  spaces'], ['listbox', 'Tray:'],
      ['combobox', 'Paper:'], ['spinbutton', 'Copies:'], ['slider', 'Darkness:'], ['img', 'Preview'],
      ['button', 'Help'], ['button', 'OK'], ['button', 'Cancel'], ['tab', 'Paper/Quality'],
    ];
    for (const [role, name] of byRole)
      assert.equal(await window.getByRole(role, { name, exact: true }).count(), 1, `${role} "${name}"`);
    assert.equal(await window.getByRole('button', { name: 'Hidden' }).count(), 0);
    assert.equal(await window.locator('input[type="password"]').getAttribute('aria-label'), 'PIN:');
    assert.equal(await window.getByRole('checkbox', { name: 'Urgent' }).isChecked(), true);
    assert.equal(await window.getByRole('button', { name: 'Help' }).isDisabled(), true);
    assert.equal(await window.getByRole('option', { name: 'Upper' }).getAttribute('aria-selected'), 'true');
    assert.equal(await window.getByRole('combobox', { name: 'Paper:' }).inputValue(), 'Letter');
    assert.equal(await window.getByRole('spinbutton', { name: 'Copies:' }).getAttribute('aria-valuenow'), '3');
    assert.equal(await window.getByRole('slider', { name: 'Darkness:' }).inputValue(), '4');
    assert.equal(await window.getByRole('tab', { name: 'Paper/Quality' }).getAttribute('aria-selected'), 'true');
    assert.match(await window.getByRole('img', { name: 'Preview' }).getAttribute('src'), /^data:image\/png;base64,/);
    // Texts keep their spaces; a mnemonic's letter is underlined, the '&' is gone.
    assert.equal(await window.locator('.caption').innerText(), 'Job  options');
    assert.equal(await window.getByText('Two  spaces').innerText(), 'Two  spaces');
    assert.equal(await window.locator('.static u').first().innerText(), 'N');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Name:');
    const box = await window.boundingBox();
    assert.deepEqual([box.x, box.y, box.width, box.height], [40, 30, 420, 400]);
  });

  it('sends a person\'s input to the window\'s program, as the seam\'s calls', async () => {
    const cases = [
      ['click on a button', () => window.getByRole('button', { name: 'OK' }).click(),
        { t: 'click', top: TOP, h: 160 }],
      ['tick a check box', () => window.getByRole('checkbox', { name: 'Urgent' }).click(),
        { t: 'click', top: TOP, h: 120 }],
      ['type into an edit', () => window.getByRole('textbox', { name: 'Name:' }).pressSequentially('A'),
        { t: 'text', top: TOP, h: 108, s: 'A' }],
      ['Backspace in an edit', () => window.getByRole('textbox', { name: 'Name:' }).press('Backspace'),
        { t: 'key', top: TOP, h: 108, vk: 8, shift: false, alt: false }],
      ['Enter', () => window.getByRole('textbox', { name: 'Name:' }).press('Enter'),
        { t: 'key', top: TOP, h: 108, vk: 13, shift: false, alt: false }],
      ['Shift+Tab', () => window.getByRole('textbox', { name: 'Name:' }).press('Shift+Tab'),
        { t: 'key', top: TOP, h: 108, vk: 9, shift: true, alt: false }],
      ['Alt+mnemonic', () => window.getByRole('textbox', { name: 'Name:' }).press('Alt+u'),
        { t: 'key', top: TOP, h: 108, vk: 85, shift: false, alt: true }],
      ['choose a list entry', () => window.getByRole('option', { name: 'Manual' }).click(),
        { t: 'select', top: TOP, h: 128, i: [2] }],
      ['choose a combo entry', () => window.getByRole('combobox', { name: 'Paper:' }).selectOption('A4'),
        { t: 'select', top: TOP, h: 132, i: [0] }],
      ['step an up-down', () => window.locator('.spin span').first().click(),
        { t: 'select', top: TOP, h: 136, i: [4] }],
      ['choose a tab', () => window.getByRole('tab', { name: 'Layout' }).click(),
        { t: 'select', top: TOP, h: 156, i: [0] }],
      ['close the window', () => window.getByRole('button', { name: 'Close' }).click(),
        { t: 'close', top: TOP }],
    ];
    for (const [what, act, expected] of cases) {
      program.received.length = 0;
      await act();
      const got = await program.next((m) => m.t === expected.t && m.h === expected.h, what);
      assert.deepEqual(got, expected, what);
    }
  });

  it('moves a window by its title bar and tells the program where', async () => {
    program.received.length = 0;
    const title = await window.locator('.titlebar').boundingBox();
    await page.mouse.move(title.x + 50, title.y + 5);
    await page.mouse.down();
    await page.mouse.move(title.x + 80, title.y + 25, { steps: 3 });
    await page.mouse.up();
    assert.deepEqual(await program.next((m) => m.t === 'move', 'the move'), { t: 'move', top: TOP, x: 70, y: 50 });
  });

  it('shows what the window says, not what was typed', async () => {
    const name = window.getByRole('textbox', { name: 'Name:' });
    await name.pressSequentially('xy');
    assert.equal(await name.inputValue(), '');
    const state = dialog();
    state.controls[1].text = 'Ada';
    state.controls[4].checked = 0;
    state.controls[7].enabled = false;
    show(program, 'changed', state);
    await waitFor(async () => await name.inputValue() === 'Ada', 'the new text');
    assert.equal(await window.getByRole('checkbox', { name: 'Urgent' }).isChecked(), false);
    assert.equal(await window.getByRole('combobox', { name: 'Paper:' }).isDisabled(), true);
  });

  it('keeps a window that waits for its modal window out of reach', async () => {
    show(program, 'changed', dialog({ enabled: false }));
    show(program, 'shown', dialog({ hwnd: 200, caption: 'Confirm', owner: TOP, controls: [] }));
    await page.getByRole('dialog', { name: 'Confirm' }).waitFor();
    program.received.length = 0;
    await assert.rejects(window.getByRole('button', { name: 'OK' }).click({ timeout: 500 }));
    assert.deepEqual(program.received, []);
    program.send({ t: 'destroyed', hwnd: 200 });
    show(program, 'changed', dialog());
    await page.getByRole('dialog', { name: 'Confirm' }).waitFor({ state: 'detached' });
    await window.getByRole('button', { name: 'OK' }).waitFor();
  });

  // The first report after a sheet appears (its focus, say) may come while a button is held down.
  it('finishes a click on a sheet whose state changes while the button is held', async () => {
    const sheetState = (focused) => dialog({
      hwnd: 300, caption: 'Sheet', tabs: ['General', 'Paper'], currentTab: 0,
      controls: [
        control(304, 'static', { text: 'Copies:', rect: [10, 40, 80, 60] }),
        control(308, 'edit', { name: 'Copies:', focused: focused === 308, rect: [90, 40, 150, 60] }),
        control(312, 'button', { text: 'Cancel', name: 'Cancel', focused: focused === 312, rect: [90, 80, 165, 103] }),
      ],
    });
    show(program, 'shown', sheetState(308));
    const sheet = page.getByRole('dialog', { name: 'Sheet' });
    const cancel = sheet.getByRole('button', { name: 'Cancel' });
    await cancel.waitFor();
    const box = await cancel.boundingBox();
    program.received.length = 0;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await program.next((m) => m.t === 'focus' && m.h === 312, 'the focus on Cancel');
    show(program, 'changed', sheetState(312));
    await waitFor(async () => await page.evaluate(() => document.activeElement.getAttribute('aria-label')) === 'Cancel'
      && (await sheet.getByRole('textbox', { name: 'Copies:' }).evaluate((e) => !e.matches(':focus'))), 'the change shown');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page.mouse.up();
    assert.deepEqual(await program.next((m) => m.t === 'click', 'the click'), { t: 'click', top: 300, h: 312 });
    program.send({ t: 'destroyed', hwnd: 300 });
    await sheet.waitFor({ state: 'detached' });
  });

  it('shows the same windows in a tab opened again, and none of a program that has gone', async () => {
    await page.close();
    page = await browser.newPage();
    await page.goto(display.url);
    await page.getByRole('dialog', { name: 'Job  options' }).waitFor();
    program.close();
    await page.getByRole('dialog', { name: 'Job  options' }).waitFor({ state: 'detached' });
  });
});
