// Shared pieces of the browser tests and the measurements: serving the web build, starting the
// system's Chromium through Playwright with touch, real touch events through the DevTools
// protocol, the page's test hook, and a small PNG reader for screenshots.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import zlib from 'node:zlib';
import { serve } from '../serve.mjs';

// The system's Chromium (never a downloaded one), or null.
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not this one
    }
  }
  return null;
}

export const CHROMIUM_FLAGS = [
  '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=user-gesture-required',
];

// `count` processors picked at random from those this process may run on (so that browsers
// started side by side do not share the same two), as a list for taskset.
function someProcessors(count) {
  const allowed = [];
  const line = fs.readFileSync('/proc/self/status', 'utf8').match(/^Cpus_allowed_list:\s*(.+)$/m);
  for (const part of (line ? line[1] : '0').split(',')) {
    const [from, to = from] = part.split('-').map(Number);
    for (let n = from; n <= to; n++) allowed.push(n);
  }
  if (allowed.length <= count) return allowed.join(',');
  const first = Math.floor(Math.random() * (allowed.length - count + 1));
  return allowed.slice(first, first + count).join(',');
}

// A fresh browser profile with a phone-sized touch screen; `close()` ends everything.
// `processors` bounds the browser to that many processors: its software renderer otherwise
// spreads every frame over all of them and, waiting between frames, keeps them all spinning
// (about five times the processor time for the same test on 15 of them).
export async function openBrowser({ buildDir, width = 360, height = 640, deviceScaleFactor = 2, processors = 0 }) {
  const { chromium } = await import('playwright-core');
  const { server, url } = await serve({ root: buildDir, host: '127.0.0.1', port: 0 });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tumbler-chromium-'));
  let executablePath = findChromium();
  if (processors > 0 && fs.existsSync('/usr/bin/taskset')) {
    const wrapper = path.join(profile, 'chromium-bounded');
    fs.writeFileSync(wrapper, `#!/bin/sh\nexec /usr/bin/taskset -c ${someProcessors(processors)} '${executablePath}' "$@"\n`,
      { mode: 0o755 });
    executablePath = wrapper;
  }
  const args = [...CHROMIUM_FLAGS];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, args,
    viewport: { width, height }, deviceScaleFactor, hasTouch: true, isMobile: true,
  });
  const page = context.pages()[0] || (await context.newPage());
  const logs = [];
  page.on('console', (m) => logs.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => logs.push({ type: 'pageerror', text: String(e) }));
  const cdp = await context.newCDPSession(page);
  return {
    page, context, cdp, url, logs,
    async close() {
      await context.close().catch(() => {});
      await new Promise((r) => server.close(r));
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The game's state from the page's hook (null before the first frame).
export function state(page) {
  return page.evaluate(() => (window.tumbler && window.tumbler.state ? window.tumbler.state() : null));
}

// Waits until `test(state)` holds; throws with the last state after `timeoutMs`.
export async function waitFor(page, what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}; last state: ${JSON.stringify(last)}`);
}

// One real touch event (CSS pixels in the page); `points` are [{x, y, id}].
export function touch(cdp, type, points) {
  return cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// A finger put down at `from`, moved to `to` in `steps` events `stepMs` apart, and lifted.
export async function drag(page, cdp, from, to, { steps = 12, stepMs = 16 } = {}) {
  await touch(cdp, 'touchStart', [from]);
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await page.waitForTimeout(stepMs);
    await touch(cdp, 'touchMove', [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }]);
  }
  await page.waitForTimeout(stepMs);
  await touch(cdp, 'touchEnd', []);
}

// Taps the centre of the button on screen whose name (or path) matches, with a real touch, once its centre
// has come to rest (panels slide and pop in; a pulsing button keeps its centre); returns its path.
// Fails when the screen shows no such button a finger can press.
export async function press(b, pattern, what, timeoutMs = 15000) {
  const find = (s) => s.buttons.find((button) => pattern.test(button.name) || pattern.test(button.path));
  const end = Date.now() + timeoutMs;
  let previous = null;
  for (;;) {
    const button = find(await waitFor(b.page, `the ${what} button`, (s) => !!find(s), Math.max(1, end - Date.now())));
    const centre = { x: button.x + button.width / 2, y: button.y + button.height / 2 };
    if (previous && Math.abs(centre.x - previous.x) < 1 && Math.abs(centre.y - previous.y) < 1) {
      const box = await canvasBox(b.page);
      await tap(b.page, b.cdp, { x: box.x + centre.x, y: box.y + centre.y });
      return button.path;
    }
    previous = centre;
    await b.page.waitForTimeout(300);
  }
}

export async function tap(page, cdp, at) {
  await touch(cdp, 'touchStart', [at]);
  await page.waitForTimeout(80);
  await touch(cdp, 'touchEnd', []);
}

// The canvas's box in the page (CSS pixels).
export function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
}

// ---------------------------------------------------------------- PNG

// Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what Chromium's screenshots are) to RGBA.
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8, width = 0, height = 0, colorType = 0, depth = 0, interlace = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      depth = data[8]; colorType = data[9]; interlace = data[12];
    } else if (type === 'IDAT') idat.push(data);
    else if (type === 'IEND') break;
    offset += 12 + length;
  }
  if (depth !== 8 || interlace !== 0 || (colorType !== 2 && colorType !== 6))
    throw new Error(`unsupported PNG (depth ${depth}, colour type ${colorType}, interlace ${interlace})`);
  const channels = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = line[x * channels];
      out[(y * width + x) * 4 + 1] = line[x * channels + 1];
      out[(y * width + x) * 4 + 2] = line[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, pixels: out };
}

// How many distinct colours (quantised to 4 bits a channel) an image has, and the share of its
// most common one: a blank or single-colour canvas has one colour covering nearly everything.
export function colourSpread({ width, height, pixels }) {
  const counts = new Map();
  for (let i = 0; i < width * height; ++i) {
    const key = ((pixels[i * 4] >> 4) << 8) | ((pixels[i * 4 + 1] >> 4) << 4) | (pixels[i * 4 + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  let most = 0;
  for (const n of counts.values()) most = Math.max(most, n);
  return { colours: counts.size, dominantShare: most / (width * height) };
}
