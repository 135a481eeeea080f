'use strict';
// The desktop page: draws the windows the display server reports, as real HTML elements with the
// accessible roles and names the platform gives them, and sends what a person does back to the
// window's program. It keeps no window logic: every control shows what its window last said.
(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const desktop = document.getElementById('desktop');
  const status = document.getElementById('status');
  const windows = new Map();  // key -> the window's view
  const pings = new Map();    // id -> resolve
  let socket = null;
  let nextPing = 1;
  let nextZ = 1;
  let applyingFocus = false;

  const VK = {
    Tab: 9, Enter: 13, Escape: 27, PageUp: 33, PageDown: 34, End: 35, Home: 36,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Backspace: 8, Delete: 46,
  };
  const caretKeys = new Set(['ArrowLeft', 'ArrowRight', 'Home', 'End']);

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  function connect() {
    socket = new WebSocket(`ws://${location.host}/ws?token=${encodeURIComponent(token)}`);
    socket.onopen = () => {
      for (const view of windows.values()) view.element.remove();
      windows.clear();
      status.textContent = 'Connected';
      sendDesktopSize();
    };
    socket.onmessage = (event) => receive(JSON.parse(event.data));
    socket.onclose = () => {
      status.textContent = 'Not connected to the display server; retrying';
      setTimeout(connect, 1000);
    };
  }

  // The programs lay their windows out on the desktop this page shows.
  function sendDesktopSize() {
    send({ t: 'desktop', width: desktop.clientWidth, height: desktop.clientHeight });
  }
  window.addEventListener('resize', sendDesktopSize);

  function receive(message) {
    if (message.t === 'window') showWindow(message.key, message.program, message.w);
    else if (message.t === 'gone') removeWindow(message.key);
    else if (message.t === 'pong' && pings.has(message.id)) {
      pings.get(message.id)();
      pings.delete(message.id);
    }
  }

  // Text with '&' mnemonics as the platform draws it: "&&" is an ampersand, "&x" underlines x.
  function mnemonicNodes(text) {
    const nodes = [];
    let plain = '';
    for (let i = 0; i < text.length; ++i) {
      if (text[i] === '&' && i + 1 < text.length) {
        ++i;
        if (text[i] !== '&') {
          if (plain) nodes.push(document.createTextNode(plain));
          plain = '';
          const u = document.createElement('u');
          u.textContent = text[i];
          nodes.push(u);
          continue;
        }
      }
      plain += text[i];
    }
    if (plain) nodes.push(document.createTextNode(plain));
    return nodes;
  }

  function setMnemonicText(element, text) {
    if (element.dataset.text === text) return;
    element.dataset.text = text;
    element.replaceChildren(...mnemonicNodes(text));
  }

  function place(element, rect) {
    element.style.left = `${rect[0]}px`;
    element.style.top = `${rect[1]}px`;
    element.style.width = `${Math.max(0, rect[2] - rect[0])}px`;
    element.style.height = `${Math.max(0, rect[3] - rect[1])}px`;
  }

  function pngSource(png) { return `data:image/png;base64,${png}`; }

  // ---- windows ----

  function showWindow(key, program, state) {
    let view = windows.get(key);
    if (!view) {
      view = createWindow(key);
      windows.set(key, view);
      raise(view);
    }
    view.program = program;
    view.state = state;
    const element = view.element;
    element.setAttribute('aria-label', state.caption);
    view.caption.textContent = state.caption;
    element.hidden = !state.visible;
    element.inert = !state.enabled;
    place(element, state.rect);
    const border = state.client[0] - state.rect[0];
    const titleHeight = Math.max(16, state.client[1] - state.rect[1] - border);
    view.titlebar.style.height = `${titleHeight}px`;
    view.titlebar.style.top = `${state.client[1] - state.rect[1] - border - titleHeight}px`;
    place(view.client, [state.client[0] - state.rect[0] - 1, state.client[1] - state.rect[1] - 1,
      state.client[2] - state.rect[0] - 1, state.client[3] - state.rect[1] - 1]);
    updateControls(view, state);
    updateActive();
    document.dispatchEvent(new CustomEvent('qvx-window', { detail: { key } }));
  }

  function createWindow(key) {
    const element = document.createElement('section');
    element.className = 'window';
    element.setAttribute('role', 'dialog');
    const titlebar = document.createElement('div');
    titlebar.className = 'titlebar';
    const caption = document.createElement('span');
    caption.className = 'caption';
    const close = document.createElement('button');
    close.className = 'close';
    close.type = 'button';
    close.tabIndex = -1;
    close.setAttribute('aria-label', 'Close');
    close.textContent = '✕';
    titlebar.append(caption, close);
    const client = document.createElement('div');
    client.className = 'client';
    element.append(titlebar, client);
    desktop.append(element);
    const view = { key, element, titlebar, caption, client, controls: new Map(), state: null };
    close.addEventListener('click', () => send({ t: 'close', key }));
    element.addEventListener('pointerdown', () => { raise(view); updateActive(); }, true);
    dragByTitle(view);
    return view;
  }

  function removeWindow(key) {
    const view = windows.get(key);
    if (!view) return;
    view.element.remove();
    windows.delete(key);
    updateActive();
    document.dispatchEvent(new CustomEvent('qvx-window', { detail: { key } }));
  }

  function raise(view) {
    view.element.style.zIndex = String(nextZ++);
    // A window's owned windows stay above it, as on the platform.
    for (const other of windows.values()) {
      if (other.program === view.program && other.state && view.state && other.state.owner === view.state.hwnd)
        other.element.style.zIndex = String(nextZ++);
    }
  }

  // The window a person works in: the topmost one shown that is not waiting for a modal window.
  function activeWindow() {
    let best = null;
    for (const view of windows.values()) {
      if (!view.state || !view.state.visible || !view.state.enabled) continue;
      if (!best || Number(view.element.style.zIndex) > Number(best.element.style.zIndex)) best = view;
    }
    return best;
  }

  function updateActive() {
    const active = activeWindow();
    for (const view of windows.values()) view.element.classList.toggle('inactive', view !== active);
    if (!active) return;
    for (const control of active.controls.values()) {
      if (!control.state.focused) continue;
      const target = control.focusTarget;
      if (document.activeElement === target) return;
      applyingFocus = true;
      target.focus({ preventScroll: true });
      applyingFocus = false;
      return;
    }
  }

  function dragByTitle(view) {
    let start = null;
    view.titlebar.addEventListener('pointerdown', (event) => {
      if (event.target.closest('.close') || !view.state.enabled) return;
      start = { x: event.clientX, y: event.clientY, left: view.state.rect[0], top: view.state.rect[1] };
      view.titlebar.setPointerCapture(event.pointerId);
    });
    view.titlebar.addEventListener('pointermove', (event) => {
      if (!start) return;
      view.element.style.left = `${start.left + event.clientX - start.x}px`;
      view.element.style.top = `${start.top + event.clientY - start.y}px`;
    });
    const end = (event) => {
      if (!start) return;
      const x = start.left + event.clientX - start.x;
      const y = start.top + event.clientY - start.y;
      start = null;
      if (x !== view.state.rect[0] || y !== view.state.rect[1]) send({ t: 'move', key: view.key, x, y });
    };
    view.titlebar.addEventListener('pointerup', end);
    view.titlebar.addEventListener('pointercancel', end);
  }

  // ---- controls ----

  function updateControls(view, state) {
    const seen = new Set();
    // A sheet's own tab list stands first; moving an element (even to where it was) would end a
    // click that a person has begun on it.
    let previous = view.sheetTabs || null;
    for (const controlState of state.controls) {
      seen.add(controlState.h);
      let control = view.controls.get(controlState.h);
      if (control && control.kind !== kindOf(controlState)) {
        control.element.remove();
        control = null;
      }
      if (!control) {
        control = createControl(view, controlState);
        view.controls.set(controlState.h, control);
      }
      // Template order is tab and reading order.
      if (control.element.parentNode !== view.client || control.element.previousElementSibling !== previous) {
        if (previous) previous.after(control.element);
        else view.client.prepend(control.element);
      }
      previous = control.element;
      // Most changes touch one control: the others keep their elements untouched.
      const json = JSON.stringify(controlState);
      if (control.json === json) continue;
      control.json = json;
      control.state = controlState;
      updateControl(control, controlState);
    }
    for (const [handle, control] of view.controls) {
      if (seen.has(handle)) continue;
      control.element.remove();
      view.controls.delete(handle);
    }
    updateSheetTabs(view, state);
  }

  function kindOf(state) {
    if (state.kind === 'combobox') return state.readOnly ? 'droplist' : 'dropdown';
    if (state.kind === 'edit') return state.multiline ? 'multiline' : 'edit';
    return state.kind;
  }

  function createControl(view, state) {
    const kind = kindOf(state);
    const control = { view, kind, state, element: null, focusTarget: null };
    const h = state.h;
    const input = (t, extra = {}) => send({ t, key: view.key, h, ...extra });
    let element;
    switch (kind) {
      case 'button':
      case 'defbutton':
        element = document.createElement('button');
        element.type = 'button';
        if (kind === 'defbutton') element.classList.add('default');
        element.addEventListener('click', () => input('click'));
        break;
      case 'checkbox':
      case 'radio': {
        element = document.createElement('label');
        element.className = 'check';
        const box = document.createElement('input');
        box.type = kind;
        const text = document.createElement('span');
        element.append(box, text);
        control.box = box;
        control.label = text;
        control.focusTarget = box;
        element.addEventListener('click', (event) => {
          event.preventDefault();
          input('click');
        });
        break;
      }
      case 'groupbox':
        element = document.createElement('fieldset');
        control.legend = document.createElement('legend');
        element.append(control.legend);
        break;
      case 'static':
        element = document.createElement('span');
        element.className = 'static';
        break;
      case 'edit':
      case 'multiline':
      case 'dropdown':
        element = document.createElement(kind === 'multiline' ? 'textarea' : 'input');
        if (kind === 'dropdown') {
          attachList(view, control, element, `list-${view.key}-${h}`);
        }
        typing(control, element, input);
        break;
      case 'listbox':
      case 'listview':
        element = document.createElement('div');
        element.className = kind === 'listview' ? 'grid' : 'listbox';
        element.setAttribute('role', 'listbox');
        element.tabIndex = 0;
        element.addEventListener('click', (event) => {
          const option = event.target.closest('[role="option"]');
          if (!option) return;
          const index = Number(option.dataset.index);
          let chosen = [index];
          if (control.state.toggles || event.ctrlKey || event.metaKey) {
            chosen = control.state.selected.includes(index)
              ? control.state.selected.filter((i) => i !== index) : [...control.state.selected, index].sort((a, b) => a - b);
          } else if (event.shiftKey && control.state.selected.length) {
            const from = control.state.selected[0];
            chosen = [];
            for (let i = Math.min(from, index); i <= Math.max(from, index); ++i) chosen.push(i);
          }
          input('select', { i: chosen });
        });
        element.addEventListener('dblclick', (event) => {
          const option = event.target.closest('[role="option"]');
          if (option) input('dblclick', { i: Number(option.dataset.index) });
        });
        break;
      case 'droplist':
        element = document.createElement('select');
        element.addEventListener('change', () => input('select', { i: [element.selectedIndex] }));
        break;
      case 'updown': {
        element = document.createElement('div');
        element.className = 'spin';
        element.setAttribute('role', 'spinbutton');
        element.tabIndex = -1;
        const up = document.createElement('span');
        const down = document.createElement('span');
        up.textContent = '▲';
        down.textContent = '▼';
        up.setAttribute('aria-hidden', 'true');
        down.setAttribute('aria-hidden', 'true');
        element.append(up, down);
        const step = (direction) => {
          const s = control.state;
          const toward = Math.sign(s.max - s.min) * direction;
          const position = Math.min(Math.max(s.pos + toward, Math.min(s.min, s.max)), Math.max(s.min, s.max));
          if (position !== s.pos) input('select', { i: [position] });
        };
        up.addEventListener('click', () => step(1));
        down.addEventListener('click', () => step(-1));
        element.addEventListener('keydown', (event) => {
          if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
          event.preventDefault();
          event.stopPropagation();
          step(event.key === 'ArrowUp' ? 1 : -1);
        });
        break;
      }
      case 'trackbar':
        element = document.createElement('input');
        element.type = 'range';
        element.step = '1';
        // The browser draws a range's ticks from the list it names.
        attachList(view, control, element, `ticks-${view.key}-${h}`);
        element.addEventListener('input', () => input('select', { i: [Number(element.value)] }));
        break;
      case 'tab':
        element = document.createElement('div');
        element.className = 'tablist';
        element.setAttribute('role', 'tablist');
        element.addEventListener('click', (event) => {
          const tab = event.target.closest('[role="tab"]');
          if (tab) input('select', { i: [Number(tab.dataset.index)] });
        });
        break;
      case 'picture':
      default:
        element = document.createElement('img');
        element.className = 'picture';
        element.addEventListener('click', () => input('click'));
        break;
    }
    element.classList.add('control');
    control.element = element;
    control.focusTarget = control.focusTarget || element;
    control.focusTarget.addEventListener('focus', () => {
      if (!applyingFocus && !control.state.focused) input('focus');
    });
    return control;
  }

  // Edit boxes show only what their window says: a person's typing goes to the window as
  // characters and keys, and the text comes back in the next state.
  // A datalist for an input: the entries of a drop-down combo box, the ticks of a trackbar.
  function attachList(view, control, element, id) {
    control.list = document.createElement('datalist');
    control.list.id = id.replace(/[^a-zA-Z0-9-]/g, '-');
    element.setAttribute('list', control.list.id);
    view.client.append(control.list);
  }

  function typing(control, element, input) {
    element.addEventListener('beforeinput', (event) => {
      const type = event.inputType;
      if (type === 'insertCompositionText') return;
      event.preventDefault();
      if (type.startsWith('delete')) {
        input('key', { vk: type.endsWith('Forward') ? VK.Delete : VK.Backspace, shift: false, alt: false });
        return;
      }
      const text = event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : '');
      if (!text) return;
      if (type === 'insertReplacementText' && control.kind === 'dropdown') {
        const index = control.state.items.indexOf(text);
        if (index >= 0) {
          input('select', { i: [index] });
          return;
        }
      }
      input('text', { s: text });
    });
    element.addEventListener('compositionend', (event) => {
      if (event.data) input('text', { s: event.data });
    });
    // A selection a person makes with the mouse or Ctrl+A becomes the window's, so that typing
    // replaces what they see selected.
    const selected = () => input('sel', { from: element.selectionStart, to: element.selectionEnd });
    element.addEventListener('mouseup', selected);
    element.addEventListener('keyup', (event) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a') selected();
    });
  }

  function updateControl(control, s) {
    const element = control.element;
    element.hidden = !s.visible;
    place(element, s.rect);
    if (s.name) element.setAttribute('aria-label', s.name);
    else element.removeAttribute('aria-label');
    const disabled = !s.enabled;
    element.style.textAlign = s.align || '';
    switch (control.kind) {
      case 'button':
      case 'defbutton':
        setMnemonicText(element, s.text);
        element.disabled = disabled;
        break;
      case 'checkbox':
      case 'radio':
        element.removeAttribute('aria-label');
        if (s.name) control.box.setAttribute('aria-label', s.name);
        setMnemonicText(control.label, s.text);
        control.box.checked = s.checked === 1;
        control.box.indeterminate = s.checked === 2;
        control.box.disabled = disabled;
        break;
      case 'groupbox':
        setMnemonicText(control.legend, s.text);
        element.disabled = disabled;
        break;
      case 'static':
        element.removeAttribute('aria-label');
        setMnemonicText(element, s.text);
        element.setAttribute('aria-disabled', String(disabled));
        break;
      case 'edit':
      case 'multiline':
      case 'dropdown':
        if (control.kind === 'edit') element.type = s.password ? 'password' : 'text';
        if (control.list) fillOptions(control.list, s.items, 'option', (option, text) => { option.value = text; });
        if (element.value !== s.text) {
          element.value = s.text;
          element.setSelectionRange(s.text.length, s.text.length);
        }
        // The field a person types into shows the window's own selection, which typing replaces.
        if (s.sel && document.activeElement === element &&
            (element.selectionStart !== s.sel[0] || element.selectionEnd !== s.sel[1]))
          element.setSelectionRange(s.sel[0], s.sel[1]);
        element.readOnly = s.readOnly;
        element.disabled = disabled;
        break;
      case 'listbox':
      case 'listview':
        fillOptions(element, s.items, 'div', (option, text, index) => {
          option.className = 'option';
          option.setAttribute('role', 'option');
          option.dataset.index = String(index);
          const cells = text.split('\t').map((cell) => {
            const span = document.createElement('span');
            span.textContent = cell;
            return span;
          });
          option.replaceChildren(...cells);
        });
        if (control.kind === 'listview') sizeColumns(control, s);
        element.querySelectorAll(':scope > [role="option"]').forEach((option, index) => {
          option.setAttribute('aria-selected', String(s.selected.includes(index)));
        });
        if (s.toggles) element.setAttribute('aria-multiselectable', 'true');
        element.setAttribute('aria-disabled', String(disabled));
        break;
      case 'droplist':
        // Owner-drawn entries show the pictures their window painted; the text stays their name.
        element.classList.toggle('owner-drawn', Boolean(s.itemPngs));
        fillOptions(element, s.items, 'option', (option, text, index) => {
          if (!s.itemPngs || !s.itemPngs[index]) {
            option.textContent = text;
            return;
          }
          const picture = document.createElement('img');
          picture.alt = '';
          picture.src = pngSource(s.itemPngs[index]);
          const name = document.createElement('span');
          name.className = 'entry-name';
          name.textContent = text;
          option.replaceChildren(picture, name);
        });
        element.selectedIndex = s.selected.length ? s.selected[0] : -1;
        element.disabled = disabled;
        comboPicture(control, s);
        break;
      case 'updown':
        element.setAttribute('aria-valuemin', String(Math.min(s.min, s.max)));
        element.setAttribute('aria-valuemax', String(Math.max(s.min, s.max)));
        element.setAttribute('aria-valuenow', String(s.pos));
        element.setAttribute('aria-disabled', String(disabled));
        break;
      case 'trackbar':
        element.min = String(Math.min(s.min, s.max));
        element.max = String(Math.max(s.min, s.max));
        element.value = String(s.pos);
        fillOptions(control.list, (s.ticks || []).map(String), 'option', (option, text) => { option.value = text; });
        element.disabled = disabled;
        break;
      case 'tab':
        fillTabs(element, s.items, s.selected.length ? s.selected[0] : -1, disabled);
        break;
      default:
        if (s.png) {
          if (element.dataset.png !== s.png) {
            element.dataset.png = s.png;
            element.src = pngSource(s.png);
          }
        } else {
          element.removeAttribute('src');
        }
        element.alt = s.name || s.text || '';
        break;
    }
  }

  // Rebuilds a list's entries only when they changed, so a person's place in it survives updates.
  function fillOptions(parent, items, tag, fill) {
    const joined = JSON.stringify(items);
    if (parent.dataset.items === joined) return;
    parent.dataset.items = joined;
    parent.replaceChildren(...items.map((text, index) => {
      const option = document.createElement(tag);
      fill(option, text, index);
      return option;
    }));
  }

  // A report list view's cells as wide as the window's columns, under a header of their titles;
  // the header is what the window paints, the rows carry the text a screen reader reads.
  function sizeColumns(control, s) {
    const element = control.element;
    const widths = s.widths || [];
    const headers = s.headers || [];
    if (headers.length) {
      if (!control.header) {
        control.header = document.createElement('div');
        control.header.className = 'header';
        control.header.setAttribute('aria-hidden', 'true');
      }
      fillOptions(control.header, headers, 'span', (cell, text) => { cell.textContent = text; });
      if (element.firstChild !== control.header) element.prepend(control.header);
    } else if (control.header) {
      control.header.remove();
      control.header = null;
    }
    for (const row of element.children) {
      [...row.children].forEach((cell, index) => {
        cell.style.width = index < widths.length ? `${widths[index]}px` : '';
      });
    }
  }

  // An owner-drawn combo box shows the picture its window painted over the list's face.
  function comboPicture(control, s) {
    if (!s.png) {
      if (control.picture) control.picture.remove();
      control.picture = null;
      return;
    }
    if (!control.picture) {
      control.picture = document.createElement('img');
      control.picture.className = 'combo-picture';
      control.picture.alt = '';
      control.element.after(control.picture);
    }
    control.picture.src = pngSource(s.png);
    // Only the face the owner drew, where the window has it and at its own size: inside the field's
    // one-pixel outline, left of the drop button the page's list draws itself.
    place(control.picture, [s.rect[0] + 1, s.rect[1] + 1, s.rect[2] - 17, s.rect[3] - 1]);
  }

  // A property sheet whose tabs are not a tab control of its own gets its tab list drawn here.
  function updateSheetTabs(view, state) {
    const hasTabControl = state.controls.some((c) => c.kind === 'tab');
    if (hasTabControl || !state.tabs || !state.tabs.length) {
      if (view.sheetTabs) view.sheetTabs.remove();
      view.sheetTabs = null;
      return;
    }
    if (!view.sheetTabs) {
      view.sheetTabs = document.createElement('div');
      view.sheetTabs.className = 'tablist control';
      view.sheetTabs.setAttribute('role', 'tablist');
      view.sheetTabs.style.left = '6px';
      view.sheetTabs.style.right = '6px';  // the sheet's width holds the tabs; more go on another row
      view.sheetTabs.style.top = '6px';
      view.sheetTabs.addEventListener('click', (event) => {
        const tab = event.target.closest('[role="tab"]');
        if (tab) send({ t: 'select', key: view.key, h: view.state.hwnd, i: [Number(tab.dataset.index)] });
      });
      view.client.prepend(view.sheetTabs);
    }
    fillTabs(view.sheetTabs, state.tabs, state.currentTab, !state.enabled);
  }

  function fillTabs(list, titles, current, disabled) {
    fillOptions(list, titles, 'button', (tab, text, index) => {
      tab.type = 'button';
      tab.className = 'tab';
      tab.setAttribute('role', 'tab');
      tab.dataset.index = String(index);
      setMnemonicText(tab, text);
    });
    [...list.children].forEach((tab, index) => {
      tab.setAttribute('aria-selected', String(index === current));
      tab.tabIndex = index === current ? 0 : -1;
      tab.disabled = disabled;
    });
  }

  // ---- keys ----

  function controlOf(element) {
    const windowElement = element && element.closest && element.closest('.window');
    if (!windowElement) return null;
    for (const view of windows.values()) {
      if (view.element !== windowElement) continue;
      for (const control of view.controls.values()) if (control.element.contains(element)) return control;
      return { view, state: null };
    }
    return null;
  }

  document.addEventListener('keydown', (event) => {
    let control = controlOf(document.activeElement);
    if (!control) {
      const active = activeWindow();
      if (!active) return;
      control = { view: active, state: null };
    }
    const view = control.view;
    const focused = control.state ? control.state.h
      : (view.state.controls.find((c) => c.focused) || { h: view.state.hwnd }).h;
    let vk = VK[event.key];
    const letter = event.altKey && /^Key[A-Z]$|^Digit[0-9]$/.test(event.code);
    if (letter) vk = event.code.charCodeAt(event.code.length - 1);
    if (vk === undefined) return;
    const kind = control.kind;
    const native = event.key.startsWith('Arrow') && (kind === 'droplist' || kind === 'trackbar');
    if (native || ((event.key === 'Backspace' || event.key === 'Delete') && !letter)) return;
    const textField = kind === 'edit' || kind === 'multiline' || kind === 'dropdown';
    if (!(textField && caretKeys.has(event.key))) event.preventDefault();
    send({ t: 'key', key: view.key, h: focused, vk, shift: event.shiftKey, alt: event.altKey });
  });

  // The round trip to the display server, in milliseconds; the status line shows the last one.
  function ping() {
    const id = nextPing++;
    const start = performance.now();
    return new Promise((resolve) => {
      pings.set(id, () => resolve(performance.now() - start));
      send({ t: 'ping', id });
    });
  }
  window.qvxDisplay = { ping };

  connect();
})();
