// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
(() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');
  const shotButton = document.getElementById('screenshot');
  const token = new URLSearchParams(location.search).get('token') || '';
  // "/" for the only instrument, "/2/" for the second of several: its socket and screenshot
  // live beside its page.
  const base = location.pathname;
  const PNG_KIND = 0x20;
  const TOUCH_INTERVAL_MS = 30;

  let socket = null;
  let connected = false;
  let retryMs = 500;
  let closeReason = '';
  let server = {};
  let pressed = false;
  let lastSent = 0;
  let pendingMove = null;
  let moveTimer = 0;
  // For the tests and the benchmark: how many regions were drawn, and when the last one was.
  window.panelsnap = { updates: 0, lastUpdateMs: 0 };

  function fit() {
    const stage = canvas.parentElement.getBoundingClientRect();
    const scale = Math.max(Math.min((stage.width - 16) / canvas.width, (stage.height - 16) / canvas.height), 0.1);
    // Whole device pixels for the canvas; the browser scales its pixels by nearest neighbour.
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = `${Math.floor(canvas.width * scale * ratio) / ratio}px`;
    canvas.style.height = `${Math.floor(canvas.height * scale * ratio) / ratio}px`;
  }

  function show() {
    let state;
    let text;
    if (!connected) {
      state = closeReason ? 'refused' : 'reconnecting';
      text = closeReason ? `${closeReason} — trying again…` : 'Not connected to PanelSnap — trying again…';
    } else {
      state = server.state || 'connecting';
      const parts = [];
      if (server.instrument) parts.push(server.instrument);
      const what = {
        live: server.touch ? 'live; click or tap the screen to touch it' : 'live, view only',
        captures: 'live by repeated captures (this firmware does not push its screen: no touch)',
        paused: 'live is off in PanelSnap: the last picture is shown',
        absent: 'the instrument is not connected: waiting for it',
      }[state] || 'connecting';
      parts.push(what);
      if (state === 'live' || state === 'captures') parts.push(`${Number(server.updatesPerSecond || 0)} updates/s`);
      const n = server.viewers || 0;
      parts.push(`${n} viewer${n === 1 ? '' : 's'}`);
      if (server.notice) parts.push(server.notice);
      text = parts.join(' · ');
    }
    statusLine.dataset.state = state;
    statusLine.textContent = text;
    canvas.classList.toggle('touch', connected && !!server.touch);
  }

  function word(bytes, at) {
    return bytes[at] | (bytes[at + 1] << 8);
  }

  // One region, as the server encodes it (see screenupdate.h).
  function drawRegion(bytes) {
    const kind = bytes[0];
    const x = word(bytes, 1), y = word(bytes, 3), w = word(bytes, 5), h = word(bytes, 7);
    if (!w || !h || x + w > canvas.width || y + h > canvas.height) return;
    const image = context.createImageData(w, h);
    const out = image.data;
    const pixels = w * h;
    let at = 9;
    const palette = [];
    if (kind === 2 || kind === 3) {
      const count = bytes[at++] + 1;
      for (let i = 0; i < count; i++, at += 3) palette.push([bytes[at], bytes[at + 1], bytes[at + 2]]);
    }
    for (let i = 0, o = 0; i < pixels; i++, o += 4) {
      let r, g, b;
      if (kind === 1) {
        r = bytes[at]; g = bytes[at + 1]; b = bytes[at + 2];
      } else if (kind === 2 || kind === 3) {
        const index = kind === 3 ? bytes[at + i] : (bytes[at + (i >> 1)] >> ((i & 1) ? 0 : 4)) & 15;
        [r, g, b] = palette[index] || [0, 0, 0];
      } else if (kind === 4) {
        const v = word(bytes, at + 2 * i);
        // Widened by shifts, as the instruments' own screenshots are.
        r = (v & 0xF800) >> 8; g = (v & 0x07E0) >> 3; b = (v & 0x001F) << 3;
      } else if (kind === 5) {
        r = bytes[at + 3 * i]; g = bytes[at + 3 * i + 1]; b = bytes[at + 3 * i + 2];
      } else {
        return;
      }
      out[o] = r; out[o + 1] = g; out[o + 2] = b; out[o + 3] = 255;
    }
    context.putImageData(image, x, y);
    window.panelsnap.updates++;
    window.panelsnap.lastUpdateMs = performance.timeOrigin + performance.now();
  }

  function fileName() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}_` +
      `${two(d.getHours())}-${two(d.getMinutes())}-${two(d.getSeconds())}.png`;
  }

  function download(blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = fileName();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function onText(text) {
    let message;
    try { message = JSON.parse(text); } catch { return; }
    if (message.type === 'screen') {
      canvas.width = message.width;
      canvas.height = message.height;
      fit();
    } else if (message.type === 'status') {
      server = message;
      show();
    }
  }

  function onBinary(buffer) {
    const bytes = new Uint8Array(buffer);
    if (!bytes.length) return;
    if (bytes[0] === PNG_KIND) download(new Blob([bytes.subarray(1)], { type: 'image/png' }));
    else drawRegion(bytes);
  }

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    socket = new WebSocket(`${scheme}//${location.host}${base}socket?token=${encodeURIComponent(token)}`);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => {
      connected = true;
      retryMs = 500;
      closeReason = '';
      show();
    };
    socket.onmessage = (event) => (typeof event.data === 'string' ? onText(event.data) : onBinary(event.data));
    socket.onclose = (event) => {
      connected = false;
      pressed = false;
      closeReason = event.reason || '';
      show();
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 8000);
    };
  }

  function send(text) {
    if (connected && socket.readyState === WebSocket.OPEN) socket.send(text);
  }

  function pixelAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    return [Math.min(Math.max(x, 0), canvas.width - 1), Math.min(Math.max(y, 0), canvas.height - 1)];
  }

  function sendMove() {
    moveTimer = 0;
    if (!pressed || !pendingMove) return;
    send(`touch ${pendingMove[0]} ${pendingMove[1]}`);
    lastSent = performance.now();
    pendingMove = null;
  }

  canvas.addEventListener('pointerdown', (event) => {
    if (!server.touch || pressed || (event.button !== 0 && event.button !== 2)) return;
    event.preventDefault();
    canvas.setPointerCapture(event.pointerId);
    pressed = true;
    const [x, y] = pixelAt(event);
    // The right button is a long press, as in the window: the server holds it long enough.
    send(`${event.button === 2 ? 'hold' : 'touch'} ${x} ${y}`);
    lastSent = performance.now();
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!pressed) return;
    pendingMove = pixelAt(event);
    // The newest point goes out at the firmware's pace; the ones in between do not matter.
    if (!moveTimer) moveTimer = setTimeout(sendMove, Math.max(0, TOUCH_INTERVAL_MS - (performance.now() - lastSent)));
  });
  const release = (event) => {
    if (!pressed) return;
    pressed = false;
    pendingMove = null;
    clearTimeout(moveTimer);
    moveTimer = 0;
    const [x, y] = pixelAt(event);
    send(`release ${x} ${y}`);
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  shotButton.addEventListener('click', () => {
    if (connected) {
      send('screenshot');
      return;
    }
    fetch(`${base}screenshot.png?token=${encodeURIComponent(token)}`, { cache: 'no-store' })
      .then((r) => (r.ok ? r.blob() : Promise.reject(new Error(r.statusText))))
      .then(download)
      .catch(() => {});
  });

  window.addEventListener('resize', fit);
  fit();
  show();
  connect();
})();
