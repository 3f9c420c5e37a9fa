// Browser tests of the web build: the game in headless Chromium with a touch screen, played
// with real touch events. Run by web/test/run.sh (ctest test release_web_browser).
//
//   node web/test/browser-test.mjs --build build/web [--only NAME]
//
// Prints one "ok"/"not ok" line per case and exits 1 when any failed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from '../serve.mjs';
import {
  canvasBox, colourSpread, decodePng, drag, openBrowser, press, state, tap, touch, waitFor,
} from './harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = path.resolve(option('--build', 'build/web'));
const only = option('--only', null);

// The browser draws on two processors, as on the smallest machine the tests run on, whatever this
// one has.
const PROCESSORS = 2;
// The menu comes after the launch screens (up to about 21 s of them).
const MENU_MS = 90000;
const LEVEL_MS = 240000;

// The run so far, downloaded through the debug console's Replay entry, played again by the native
// game headless: it reaches the same level, gold and frame count (skipped without the native game,
// TUMBLER_NATIVE_EXE).
async function replaysNativelyToTheSameEnd(b) {
  const native = process.env.TUMBLER_NATIVE_EXE;
  if (!native || !fs.existsSync(native)) return console.log('  replay: no native game to replay with');
  const download = b.page.waitForEvent('download');
  const at = await b.page.evaluate(() => {
    window.tumbler.act('downloadReplay');
    return window.tumbler.state();
  });
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tumbler-replay-'));
  try {
    const file = path.join(folder, 'run.json');
    await (await download).saveAs(file);
    const out = execFileSync(native, ['--headless', '--touch-script', file, '--data-dir', folder],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    const end = JSON.parse(out.trim().split('\n').filter((l) => l.startsWith('{"replayed"')).pop());
    assert.deepEqual(end, { replayed: at.frames, level: at.level, gold: at.gold }, 'the replay ends where the run did');
    console.log(`  replay: ${at.frames} frames again natively, level ${end.level}, gold ${end.gold}`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The canvas shows a picture, not one flat colour (a fade between screens may cover it for a
// moment, so it is looked at again for a few seconds).
async function canvasIsDrawn(b, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const box = await canvasBox(b.page);
    const spread = colourSpread(decodePng(await b.page.screenshot({ clip: box })));
    if (spread.colours >= 20 && spread.dominantShare < 0.9) return;
    if (Date.now() > end)
      assert.fail(`the canvas looks blank: ${spread.colours} colours, the commonest covers ` +
        `${(100 * spread.dominantShare).toFixed(1)}%`);
    await b.page.waitForTimeout(250);
  }
}

function errorLines(b) {
  return b.logs.filter((l) => /\[error\]/.test(l.text)).map((l) => l.text);
}

const cases = {
  // The server sends the page's files (gzip where accepted, the .wasm type browsers compile
  // while downloading) and nothing else of the build folder, whatever the path says.
  async theServerSendsOnlyThePageFiles() {
    const { server, url } = await serve({ root: buildDir, host: '127.0.0.1', port: 0 });
    try {
      const table = [
        ['', 200, 'text/html'],
        ['index.html?v=1', 200, 'text/html'],
        ['tumbler.wasm?v=abc', 200, 'application/wasm'],
        ['tumbler.data', 200, 'application/octet-stream'],
        ['CMakeCache.txt', 404],
        ['../CMakeCache.txt', 404],
        ['%2e%2e/%2e%2e/etc/passwd', 404],
        ['src/', 404],
        ['tumbler.wasm.gz', 404],
        ['%E0%A4%A', 404],
      ];
      for (const [name, status, type] of table) {
        const response = await fetch(url + name, { headers: { 'Accept-Encoding': 'gzip' } });
        assert.equal(response.status, status, name);
        if (type) assert.ok(response.headers.get('content-type').startsWith(type), `${name}: ${response.headers.get('content-type')}`);
      }
      const raw = await fetch(url + 'tumbler.wasm', { headers: { 'Accept-Encoding': 'identity' } });
      const bytes = new Uint8Array(await raw.arrayBuffer());
      assert.deepEqual([...bytes.subarray(0, 4)], [0, 0x61, 0x73, 0x6d], 'a wasm module when gzip is not accepted');
      assert.equal(raw.headers.get('content-encoding'), null);
      const post = await fetch(url, { method: 'POST', body: 'x' });
      assert.equal(post.status, 405);
    } finally {
      await new Promise((r) => server.close(r));
    }
  },

  // A link in the served folder that leads out of it is refused, whatever its name.
  async theServerRefusesLinksOutOfItsFolder() {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tumbler-serve-'));
    fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html>');
    fs.writeFileSync(path.join(root, 'inside.txt'), 'inside');
    fs.symlinkSync('/etc/passwd', path.join(root, 'tumbler.data'));
    fs.symlinkSync(path.join(root, 'inside.txt'), path.join(root, 'sizes.json'));
    const { server, url } = await serve({ root, host: '127.0.0.1', port: 0 });
    try {
      assert.equal((await fetch(url + 'tumbler.data')).status, 404, 'a link out of the folder');
      assert.equal((await fetch(url + 'sizes.json')).status, 200, 'a link that stays inside');
      assert.equal((await fetch(url)).status, 200);
    } finally {
      await new Promise((r) => server.close(r));
      fs.rmSync(root, { recursive: true, force: true });
    }
  },

  // The whole road of one level on a phone: menu, start, steering with the finger, the success
  // screen, claim, the menu again; the saved level and gold survive a reload.
  async playsALevelWithTouchAndKeepsTheProgress() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: 360, height: 640, deviceScaleFactor: 2 });
    try {
      await b.page.goto(b.url);
      const menu = await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      assert.deepEqual(menu.canvas, [720, 1280], 'drawing buffer = CSS size x device pixel ratio');
      assert.equal(menu.dpi, 192, 'dpi = 96 x the pixel ratio');
      await canvasIsDrawn(b);
      assert.equal(menu.audio, 'null', 'no sound before a gesture');

      console.log(`  start: tapped ${await press(b, /^(Play|Start)/i, 'start')}`);
      await waitFor(b.page, 'gameplay', (s) => s.state === 'Gameplay' && s.levelActive, 15000);

      // A drag to the left, read while the finger is still down: the first finger in canvas
      // pixels with the origin at the bottom-left; a second finger changes nothing.
      const box = await canvasBox(b.page);
      const from = { x: box.x + box.width / 2, y: box.y + box.height * 0.75 };
      const before = (await state(b.page)).runnerOffset;
      await touch(b.cdp, 'touchStart', [from]);
      for (let i = 1; i <= 10; ++i) {
        await b.page.waitForTimeout(16);
        await touch(b.cdp, 'touchMove', [{ x: from.x - 9 * i, y: from.y }]);
      }
      await touch(b.cdp, 'touchStart', [{ x: from.x - 90, y: from.y }, { x: box.x + 20, y: box.y + 20, id: 1 }]);
      const held = await waitFor(b.page, 'the finger in the game', (s) => s.touch.count === 1 && s.touch.phase !== 'Began', 5000);
      assert.ok(Math.abs(held.touch.x - (from.x - 90 - box.x) * 2) <= 2, `touch x ${held.touch.x}`);
      assert.ok(Math.abs(held.touch.y - (box.height - (from.y - box.y)) * 2) <= 2, `touch y ${held.touch.y}`);
      await touch(b.cdp, 'touchEnd', [{ x: box.x + 20, y: box.y + 20, id: 1 }]);
      await b.page.waitForTimeout(300);
      const left = (await state(b.page)).runnerOffset;
      assert.ok(left < before - 0.3, `a drag to the left steers left: offset ${before} -> ${left}`);
      await drag(b.page, b.cdp, from, { x: from.x + 120, y: from.y });
      await b.page.waitForTimeout(300);
      const right = (await state(b.page)).runnerOffset;
      assert.ok(right > left + 0.3, `a drag to the right steers right: offset ${left} -> ${right}`);
      assert.equal((await state(b.page)).audio, 'OpenAL', 'sound starts with the first touch');

      const levelStart = Date.now();
      const success = await waitFor(b.page, 'the success screen', (s) => s.state === 'FinishSuccess', LEVEL_MS);
      console.log(`  level won after ${((Date.now() - levelStart) / 1000).toFixed(1)} s at ${success.frameIntervalMs.toFixed(0)} ms a frame`);
      assert.equal(success.level, menu.level + 1, 'the level won is saved');
      assert.ok(success.gold > menu.gold, `gold paid at the board: ${menu.gold} -> ${success.gold}`);
      await canvasIsDrawn(b);
      await replaysNativelyToTheSameEnd(b);

      console.log(`  claim: tapped ${await press(b, /^Claim/i, 'claim')}`);
      await waitFor(b.page, 'the menu again', (s) => s.state === 'Menu', 30000);
      // The claim is paid as gold once the menu is back: its coins fly into the gold counter.
      const back = await waitFor(b.page, 'the claim paid as gold', (s) => s.gold > success.gold, 10000);

      await b.page.reload();
      const reloaded = await waitFor(b.page, 'the menu after a reload', (s) => s.state === 'Menu', MENU_MS);
      assert.equal(reloaded.level, back.level, 'the saved level survives a reload');
      assert.equal(reloaded.gold, back.gold, 'the gold survives a reload');
      assert.deepEqual(errorLines(b), []);
    } finally {
      await b.close();
    }
  },

  // Saves from an earlier visit that cannot be read, in a storage that refuses every write:
  // one error line for each, and the game plays on. Once the storage takes writes again, the bad
  // text is set aside for a look, exactly as it was (NUL characters too).
  async brokenSavesAndAFullStorageDoNotStopTheGame() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: 360, height: 640, deviceScaleFactor: 1 });
    const broken = '\u0000{"format": "tumbler-prefs", "values": {"Level": {"int": \u0000 7';
    try {
      await b.page.addInitScript((text) => {
        const visit = Number(sessionStorage.getItem('visit') || '0') + 1;
        sessionStorage.setItem('visit', String(visit));
        localStorage.setItem('tumbler-rush/prefs', text);
        if (visit === 1)
          Storage.prototype.setItem = function() {
            throw new DOMException('full', 'QuotaExceededError');
          };
      }, broken);
      await b.page.goto(b.url);
      await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      assert.ok(await b.page.evaluate(() => window.tumbler.act('start')));
      await waitFor(b.page, 'gameplay', (s) => s.state === 'Gameplay', 15000);
      const frames = (await state(b.page)).frames;
      await b.page.waitForTimeout(500);
      assert.ok((await state(b.page)).frames > frames, 'frames go on');
      let errors = errorLines(b);
      // One line for the unreadable prefs, one for each store that cannot write (the upgrade
      // levels reach the save file on the first run).
      assert.equal(errors.length, 3, errors.join('\n'));
      assert.match(errors[0], /tumbler-rush\/prefs.*not valid JSON.*; starting on defaults/);
      assert.match(errors[1], /tumbler-rush\/prefs.*the storage is full/);
      assert.match(errors[2], /tumbler-rush\/save.*the storage is full/);

      b.logs.length = 0;
      await b.page.reload();
      await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      errors = errorLines(b);
      assert.equal(errors.length, 1, errors.join('\n'));
      assert.match(errors[0], /not valid JSON.*; set aside as "tumbler-rush\/prefs.corrupt"/);
      assert.equal(await b.page.evaluate(() => localStorage.getItem('tumbler-rush/prefs.corrupt')), broken);
    } finally {
      await b.close();
    }
  },

  // Reminders: nothing asks for the permission at load; a tap on the settings screen's reminders
  // switch does. Granted, the come-back and login reminders wait in the page and are shown when
  // their time comes (the page's timer, moved on by a day here).
  async remindersAskFromATapAndShowWhenDue() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir });
    try {
      await b.page.goto(b.url);
      await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      const notes = () => b.page.evaluate(() => window.tumbler.notifications());
      let n = await notes();
      assert.equal(n.requests, 0, 'no permission request at load');
      assert.deepEqual(n.pending.map((x) => x.id).sort(), [100, 101], JSON.stringify(n.pending));
      const comeBack = n.pending.find((x) => x.id === 100);
      const hours = (comeBack.at - Date.now()) / 3600000;
      assert.ok(hours > 23.9 && hours <= 24, `the come-back reminder is a day away: ${hours} h`);

      await press(b, /SettingsButton$/, 'settings');
      assert.equal(n.permission, 'default', 'not asked yet');
      await press(b, /Reminders\/Toggle$/, 'reminders');
      n = await notes();
      assert.equal(n.requests, 1, 'asked from the tap');
      await b.page.context().grantPermissions(['notifications']);
      n = await notes();
      assert.equal(n.permission, 'granted');
      await b.page.evaluate(() => window.tumbler.skipNotificationTime(25 * 3600));
      const shown = await b.page.waitForFunction(() => {
        const x = window.tumbler.notifications();
        return x.shown.length >= 2 ? x.shown : null;
      }, null, { timeout: 5000 }).then((h) => h.jsonValue());
      assert.deepEqual(shown.map((x) => x.title).sort(),
        ['Daily Login Reward is Ready', 'Your cups are waiting!']);
      assert.deepEqual((await notes()).pending, []);
      assert.deepEqual(errorLines(b), []);
    } finally {
      await b.close();
    }
  },

  // Sound starts with the first touch and sleeps while the page is hidden; a lost WebGL
  // context stops the drawing, and the picture comes back when the browser restores it.
  async soundFollowsThePageAndDrawingSurvivesALostContext() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: 360, height: 640, deviceScaleFactor: 1 });
    const setHidden = (hidden) => b.page.evaluate((value) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    try {
      await b.page.goto(b.url);
      await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      assert.equal((await state(b.page)).audioState, '', 'no AudioContext before a gesture');
      const box = await canvasBox(b.page);
      await tap(b.page, b.cdp, { x: box.x + box.width / 2, y: box.y + box.height * 0.45 });
      await waitFor(b.page, 'sound running', (s) => s.audio === 'OpenAL' && s.audioState === 'running', 5000);
      await setHidden(true);
      await waitFor(b.page, 'sound asleep', (s) => s.hidden && s.audioState === 'suspended', 5000);
      await setHidden(false);
      await waitFor(b.page, 'sound back', (s) => !s.hidden && s.audioState === 'running', 5000);

      await b.page.evaluate(() => {
        window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      });
      await waitFor(b.page, 'the context lost', (s) => s.contextLost, 5000);
      await b.page.evaluate(() => window.loseContext.restoreContext());
      const back = await waitFor(b.page, 'the context back', (s) => !s.contextLost, 5000);
      await waitFor(b.page, 'frames after the restore', (s) => s.frames > back.frames + 10, 10000);
      await canvasIsDrawn(b);
      assert.deepEqual(errorLines(b), []);
    } finally {
      await b.close();
    }
  },

  // The music waits while the page is hidden (a hidden page counts as the device muted) and goes
  // on where it was on return. Headless pages report themselves visible whatever tab is in front
  // (bringing another tab forward, activating it or minimising the window leave it visible), so
  // the page is hidden through the protocol's Runtime.evaluate, as the browser would hide it.
  async theMusicWaitsWhileThePageIsHidden() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: 360, height: 640, deviceScaleFactor: 1 });
    const setHidden = (hidden) => b.cdp.send('Runtime.evaluate', {
      expression: `Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
        document.dispatchEvent(new Event('visibilitychange'));`,
    });
    try {
      await b.page.goto(b.url);
      await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      await b.page.keyboard.press('Shift'); // a gesture that starts the sound and leaves the menu as it is
      const playing = await waitFor(b.page, 'the menu\'s music', (s) => s.audio === 'OpenAL' && s.music &&
        s.music.clip === 'Audio/Music/Main' && s.music.playing && s.music.time > 0.5, 20000);
      assert.equal(playing.muted, false);
      await setHidden(true);
      const hidden = await waitFor(b.page, 'the music waiting', (s) => s.muted && s.music.paused, 5000);
      await b.page.waitForTimeout(1000);
      assert.equal((await state(b.page)).music.time, hidden.music.time, 'the music does not move on while hidden');
      await setHidden(false);
      const back = await waitFor(b.page, 'the music back', (s) => !s.muted && s.music.playing, 5000);
      assert.equal(back.music.clip, 'Audio/Music/Main', 'the same track');
      assert.ok(back.music.time >= hidden.music.time && back.music.time < hidden.music.time + 1,
        `goes on where it was (${hidden.music.time} s, then ${back.music.time} s)`);
      assert.deepEqual(errorLines(b), []);
    } finally {
      await b.close();
    }
  },

  // The timed rewards by touch on a phone: day 1 of the login rewards is claimed from its popup
  // and its gold reaches the store; the wheel's free spin turns and pays gold or gems.
  async claimsTheLoginRewardAndSpinsTheWheelByTouch() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: 360, height: 640, deviceScaleFactor: 2 });
    try {
      await b.page.goto(b.url);
      const menu = await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      await press(b, /^LoginRewardsButton$/, 'login rewards');
      await press(b, /^Claim$/, 'claim');
      const claimed = await waitFor(b.page, 'the login reward paid', (s) => s.gold > menu.gold, 10000);
      await press(b, /^Close$/, 'close');
      await press(b, /^WheelButton$/, 'wheel');
      await press(b, /^Spin$/, 'spin');
      await waitFor(b.page, 'the wheel\'s gift paid', (s) => s.gold + s.gems > claimed.gold + claimed.gems, 15000);
      assert.deepEqual(errorLines(b), []);
    } finally {
      await b.close();
    }
  },

  // The player's name on the leaderboard: a tap on the name field focuses the page's hidden text
  // input from inside the tap (so a phone opens its keyboard); what is typed reaches the field
  // and the board, Enter lets go of it.
  async aTapOnTheNameFieldOpensTheKeyboardAndTypesTheName() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: 360, height: 640, deviceScaleFactor: 2 });
    try {
      await b.page.goto(b.url);
      await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      await press(b, /^LeaderboardButton$/, 'leaderboard');
      await press(b, /^Edit$/, 'profile');
      const field = (await waitFor(b.page, 'the name field', (s) => s.inputs.some((i) => i.name === 'Field'), 5000))
        .inputs.find((i) => i.name === 'Field');
      assert.equal(field.text, 'You');
      const box = await canvasBox(b.page);
      // Read at the end of the touch's own dispatch, before any frame of the game ran after it.
      await b.page.evaluate(() => window.addEventListener('touchend', () => {
        window.focusedInTouchEnd = document.activeElement && document.activeElement.id;
      }, { once: true }));
      await tap(b.page, b.cdp, { x: box.x + field.x + field.width / 2, y: box.y + field.y + field.height / 2 });
      assert.equal(await b.page.evaluate(() => window.focusedInTouchEnd), 'text-input',
        'the tap itself focused the page input');
      await waitFor(b.page, 'the field focused', (s) => s.inputs.find((i) => i.name === 'Field').focused, 5000);
      await b.page.keyboard.type('Ana\u00efs');
      await waitFor(b.page, 'the name typed', (s) => s.inputs.find((i) => i.name === 'Field').text === 'Ana\u00efs', 5000);
      await b.page.keyboard.press('Backspace');
      await waitFor(b.page, 'a character taken back', (s) => s.inputs.find((i) => i.name === 'Field').text === 'Ana\u00ef', 5000);
      await b.page.keyboard.press('Enter');
      await waitFor(b.page, 'the field let go', (s) => !s.inputs.find((i) => i.name === 'Field').focused, 5000);
      assert.notEqual(await b.page.evaluate(() => document.activeElement && document.activeElement.id), 'text-input');
      await b.page.waitForTimeout(200);
      const stored = await b.page.evaluate(() => localStorage.getItem('tumbler-rush/prefs'));
      assert.match(stored, /"PlayerName"[^}]*"Ana\u00ef"|"PlayerName"[^}]*"Ana\\u00ef"/, 'stored as typed');
      assert.deepEqual(errorLines(b), []);
    } finally {
      await b.close();
    }
  },

  // A wide desktop window: a centred 3:4 portrait column, the drawing buffer at most twice the
  // CSS size, and the mouse acting as the finger.
  async aWideWindowShowsAPortraitColumnDrivenByTheMouse() {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: 1000, height: 600, deviceScaleFactor: 3 });
    try {
      await b.page.goto(b.url);
      const s = await waitFor(b.page, 'the menu', (x) => x.state === 'Menu', MENU_MS);
      const box = await canvasBox(b.page);
      assert.ok(Math.abs(box.height - 600) < 1 && Math.abs(box.width - 600 * 3 / 4) < 1, JSON.stringify(box));
      assert.ok(Math.abs(box.x + box.width / 2 - 500) < 1, 'centred');
      assert.deepEqual(s.canvas, [Math.round(box.width * 2), Math.round(box.height * 2)], 'pixel ratio held at 2');
      await canvasIsDrawn(b);

      await b.page.mouse.move(box.x + 100, box.y + 500);
      await b.page.mouse.down();
      await b.page.mouse.move(box.x + 60, box.y + 500, { steps: 4 });
      const held = await waitFor(b.page, 'the mouse as the finger', (x) => x.touch.count === 1 && x.touch.phase !== 'Began', 5000);
      assert.ok(Math.abs(held.touch.x - 60 * 2) <= 2 && Math.abs(held.touch.y - (box.height - 500) * 2) <= 2,
        JSON.stringify(held.touch));
      await b.page.mouse.up();
      await waitFor(b.page, 'the finger lifted', (x) => x.touch.count === 0, 5000);
    } finally {
      await b.close();
    }
  },
};

// Phones from 9:16 to tall 9:20 and a 3:4 tablet: the canvas fills the screen, and the bottom bar
// and the top pills of the menu and of play lie inside it, clear of the safe-area insets (a
// notch and a home bar on the tall phone).
cases.theControlsFitEveryPhoneAndTablet = async function theControlsFitEveryPhoneAndTablet() {
  const sizes = [
    { width: 360, height: 640 },
    { width: 390, height: 844, insets: { top: 47, bottom: 34 } },
    { width: 412, height: 915 },
    { width: 768, height: 1024 },
  ];
  for (const size of sizes) {
    const b = await openBrowser({ processors: PROCESSORS, buildDir, width: size.width, height: size.height, deviceScaleFactor: 2 });
    const where = `${size.width}x${size.height}`;
    try {
      const insets = { top: 0, bottom: 0, ...size.insets };
      if (size.insets)
        await b.page.addInitScript(({ top, bottom }) => {
          document.addEventListener('DOMContentLoaded', () => {
            const style = document.createElement('style');
            style.textContent = `#safe-area { padding: ${top}px 0 ${bottom}px 0 !important; }`;
            document.head.appendChild(style);
          });
        }, insets);
      await b.page.goto(b.url);
      await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', MENU_MS);
      const box = await canvasBox(b.page);
      assert.ok(Math.abs(box.width - size.width) < 1 && Math.abs(box.height - size.height) < 1,
        `${where}: the canvas fills the screen: ${JSON.stringify(box)}`);
      const inside = async (names) => {
        // A layout settles within a frame or two of a screen showing.
        const s = await waitFor(b.page, `${names.join(', ')} on screen`, (x) => names.every((n) => x.layout[n]), 10000);
        for (const name of names) {
          const r = s.layout[name];
          const what = `${where}: ${name} ${JSON.stringify(r)}`;
          assert.ok(r.x >= 0 && r.x + r.width <= box.width + 0.5, `${what} runs off the sides`);
          assert.ok(r.y >= insets.top - 0.5, `${what} is under the top inset of ${insets.top}`);
          assert.ok(r.y + r.height <= box.height - insets.bottom + 0.5, `${what} is under the bottom inset of ${insets.bottom}`);
        }
      };
      await inside(['MenuPanel/Gold', 'MenuPanel/Gem', 'MenuPanel/SettingsButton', 'MenuPanel/MainMenu/LevelPill',
        'MenuPanel/BottomBar', 'MenuPanel/MainMenu/LoginRewardsButton', 'MenuPanel/MainMenu/WheelButton',
        'MenuPanel/MainMenu/DailyMissionsButton']);
      assert.ok(await b.page.evaluate(() => window.tumbler.act('start')));
      await waitFor(b.page, 'gameplay', (s) => s.state === 'Gameplay', 15000);
      await inside(['CurrencyPanel/Money', 'GameplayPanel/LevelPill']);
      assert.deepEqual(errorLines(b), []);
    } finally {
      await b.close();
    }
  }
};

let failed = 0;
for (const [name, run] of Object.entries(cases)) {
  if (only && name !== only) continue;
  const started = Date.now();
  try {
    await run();
    console.log(`ok - ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    ++failed;
    console.log(`not ok - ${name}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
  }
}
process.exit(failed ? 1 : 0);
