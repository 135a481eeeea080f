// Who may reach the display server: only requests that carry its token, the WebSocket upgrade
// included, only over loopback, and only programs of its own state root through a private folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import { after, before, describe, it } from 'node:test';
import { freshRoot, startDisplay, stopAll } from './harness.mjs';

function request(url, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, { headers }, (res) => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers }));
    });
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve({ status: res.statusCode, headers: res.headers });
    });
    req.on('error', reject);
  });
}

const upgrade = {
  Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
  'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
};

// Listening TCP sockets on a port, as "address:port" in the kernel's hexadecimal form.
function listeners(port) {
  const hexPort = port.toString(16).toUpperCase().padStart(4, '0');
  const found = [];
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    for (const line of fs.readFileSync(table, 'utf8').split('\n').slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields.length > 3 && fields[3] === '0A' && fields[1].endsWith(`:${hexPort}`)) found.push(fields[1]);
    }
  }
  return found;
}

describe('the display server', () => {
  let root;
  let display;
  let base;
  let token;

  before(async () => {
    root = freshRoot();
    display = await startDisplay(root);
    const url = new URL(display.url);
    base = `${url.protocol}//${url.host}`;
    token = url.searchParams.get('token');
  });
  after(stopAll);

  it('prints its address with a fresh token of 128 bits', async () => {
    assert.match(display.url, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
    const other = await startDisplay(freshRoot());
    assert.notEqual(new URL(other.url).searchParams.get('token'), token);
  });

  it('refuses every request without its token, the WebSocket included', async () => {
    const wrong = token.replace(/^./, (c) => (c === '0' ? '1' : '0'));
    const cases = [
      ['the page with the token', `${base}/?token=${token}`, {}, 200],
      ['the page without a token', `${base}/`, {}, 403],
      ['the page with another token', `${base}/?token=${wrong}`, {}, 403],
      ['the page with a token cut short', `${base}/?token=${token.slice(0, -1)}`, {}, 403],
      ['another file without a token', `${base}/desktop.js`, {}, 403],
      ['the WebSocket with the token', `${base}/ws?token=${token}`, upgrade, 101],
      ['the WebSocket without a token', `${base}/ws`, upgrade, 403],
      ['the WebSocket with another token', `${base}/ws?token=${wrong}`, upgrade, 403],
      ['the WebSocket from another site\'s page', `${base}/ws?token=${token}`,
        { ...upgrade, Origin: 'http://example.com' }, 403],
    ];
    for (const [what, url, headers, status] of cases)
      assert.equal((await request(url, headers)).status, status, what);
  });

  it('serves its page with a policy that lets only its own script run', async () => {
    const { headers } = await request(`${base}/?token=${token}`);
    assert.match(headers['content-security-policy'], /script-src 'nonce-[0-9a-f]{32}'/);
    assert.equal(headers['referrer-policy'], 'no-referrer');
  });

  it('listens on loopback only', async () => {
    const port = Number(new URL(base).port);
    assert.deepEqual(listeners(port), [`0100007F:${port.toString(16).toUpperCase().padStart(4, '0')}`]);
    const outside = Object.values(os.networkInterfaces()).flat().filter((a) => a.family === 'IPv4' && !a.internal);
    for (const { address } of outside) {
      const error = await new Promise((resolve) => {
        const socket = net.connect(port, address, () => { socket.destroy(); resolve(null); });
        socket.on('error', resolve);
      });
      assert.equal(error && error.code, 'ECONNREFUSED', address);
    }
  });

  it('keeps its socket in a folder only its user can enter, one server per root', async () => {
    assert.equal(fs.statSync(`${root}/display`).mode & 0o777, 0o700);
    await assert.rejects(startDisplay(root), /already runs/);
  });
});
