// A property sheet's tabs on the desktop page when they do not fit its width: they scroll along
// the strip with two arrows at its end, the current tab is always in view, and a sheet whose tabs
// fit shows no arrows.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  connectAsProgram, findChromium, freshRoot, launchBrowser, startDisplay, stopAll, waitFor,
} from './harness.mjs';

const TOP = 300;
const TABS = ['Layout', 'Paper/Quality', 'Advanced', 'Output Options', 'Watermark', 'Manual Color', 'Profiles', 'About'];

function sheet(tabs, currentTab, caption) {
  return {
    hwnd: TOP, caption, rect: [40, 30, 440, 430], client: [43, 52, 437, 427], owner: 0,
    enabled: true, visible: true, tabs, currentTab,
    controls: [{
      h: TOP + 4, id: 1, kind: 'defbutton', text: 'OK', name: 'OK', rect: [230, 340, 300, 362], enabled: true,
      visible: true, focused: false, password: false, multiline: false, readOnly: false, checked: 0, items: [],
      selected: [], min: 0, max: 0, pos: 0,
    }],
  };
}

describe('a property sheet with more tabs than fit', { skip: findChromium() ? false : 'chromium is not installed' }, () => {
  let program;
  let page;
  let window;

  before(async () => {
    const display = await startDisplay(freshRoot());
    program = await connectAsProgram(display.socket);
    program.send({ t: 'shown', hwnd: TOP, w: sheet(TABS, 0, 'Printing Preferences') });
    const browser = await launchBrowser();
    page = await browser.newPage();
    await page.goto(display.url);
    window = page.getByRole('dialog', { name: 'Printing Preferences' });
    await window.waitFor();
  });
  after(stopAll);

  // Whether the tab is wholly inside the strip's part that the arrows leave free.
  async function inView(name) {
    const tab = await window.getByRole('tab', { name, exact: true }).boundingBox();
    const strip = await window.getByRole('tablist').boundingBox();
    const arrows = await window.getByRole('button', { name: 'Scroll tabs left' }).boundingBox();
    return tab.x >= strip.x - 0.5 && tab.x + tab.width <= arrows.x + 0.5;
  }

  it('scrolls the tabs with the arrows, one hidden tab at a time, and chooses the one clicked', async () => {
    const right = window.getByRole('button', { name: 'Scroll tabs right' });
    await right.waitFor();
    assert.equal(await inView('Layout'), true);
    assert.equal(await inView('About'), false, 'the last tab is past the strip');
    let clicks = 0;
    while (!(await inView('About')) && clicks < TABS.length) {
      await right.click();
      clicks += 1;
    }
    assert.equal(await inView('About'), true, 'the arrows bring the last tab into view');
    assert.equal(await inView('Layout'), false);

    program.received.length = 0;
    await window.getByRole('tab', { name: 'About' }).click();
    const chosen = await program.next((m) => m.t === 'select' && m.h === TOP, 'the chosen tab');
    assert.deepEqual(chosen.i, [7]);

    const left = window.getByRole('button', { name: 'Scroll tabs left' });
    for (clicks = 0; !(await inView('Layout')) && clicks < TABS.length; ++clicks) await left.click();
    assert.equal(await inView('Layout'), true, 'the arrows bring the first tab back');
  });

  it('keeps the current tab in view when the program changes it', async () => {
    program.send({ t: 'changed', hwnd: TOP, w: sheet(TABS, 0, 'Printing Preferences') });
    await waitFor(() => inView('Layout'), 'the first tab shown');
    program.send({ t: 'changed', hwnd: TOP, w: sheet(TABS, 6, 'Printing Preferences') });
    await waitFor(() => inView('Profiles'), 'the current tab revealed');
  });

  it('shows no arrows when the tabs fit', async () => {
    program.send({ t: 'changed', hwnd: TOP, w: sheet(['Layout', 'About'], 0, 'Printing Preferences') });
    await waitFor(async () => await window.getByRole('tab').count() === 2, 'two tabs');
    assert.equal(await window.getByRole('button', { name: 'Scroll tabs right' }).isVisible(), false);
  });
});
