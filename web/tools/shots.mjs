// Screenshots of the web build at the moments a player looks at, on a phone-sized touch screen:
// a cup lost to an obstacle, a 40-cup stack, the cash-in, the board, the success screen, and the
// menu's shop, items and event tabs. For judging a change by eye, before and after.
//
//   node web/tools/shots.mjs --build build/web --out DIR [--size 360x640] [--scale 2] [--level 3]
//       [--runs play,fill] [--fill-after 3000]
//
// Two runs of the level: one played as it comes (the hit, the finish, the screens), one with the
// stack filled to 40 cups early on; --runs picks them. Files are DIR/<moment>.png.
import fs from 'node:fs';
import path from 'node:path';
import { canvasBox, openBrowser, state, tap, waitFor } from '../test/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = path.resolve(option('--build', 'build/web'));
const out = path.resolve(option('--out', 'build/shots/web'));
const [width, height] = option('--size', '360x640').split('x').map(Number);
const scale = Number(option('--scale', '2'));
const level = Number(option('--level', '3'));
const fillAfter = Number(option('--fill-after', '3000')); // ms of play before the stack is filled
fs.mkdirSync(out, { recursive: true });

async function shoot(b, name) {
  await b.page.screenshot({ path: path.join(out, `${name}.png`) });
  console.log(`  ${name}.png`);
}

// Taps the bottom bar's tab of that name through the page's button list.
async function pressTab(b, name) {
  const s = await state(b.page);
  const button = s.buttons.find((x) => x.path.endsWith(`BottomBar/${name}`));
  if (!button) return false;
  const box = await canvasBox(b.page);
  await tap(b.page, b.cdp, { x: box.x + button.x + button.width / 2, y: box.y + button.y + button.height / 2 });
  return true;
}

async function run({ fill }) {
  const b = await openBrowser({ buildDir, width, height, deviceScaleFactor: scale });
  try {
    await b.page.addInitScript((saved) => {
      if (!localStorage.getItem('tumbler-rush/prefs'))
        localStorage.setItem('tumbler-rush/prefs', JSON.stringify({ format: 'tumbler-prefs', version: 1, values: { Level: { int: saved } } }));
    }, level);
    await b.page.goto(b.url);
    await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', 90000);
    await b.page.waitForTimeout(1500);
    await b.page.evaluate(() => window.tumbler.act('start'));
    await waitFor(b.page, 'gameplay', (s) => s.state === 'Gameplay', 15000);
    if (fill) {
      // Filled once the run-in's obstacles are passed, shot once the cups have closed up.
      await b.page.waitForTimeout(fillAfter);
      await b.page.evaluate(() => window.tumbler.act('fillStack'));
      await b.page.waitForTimeout(800);
      await shoot(b, 'stack');
      return;
    }
    let last = 0, hit = false, finish = false;
    for (;;) {
      const s = await state(b.page);
      if (s.state !== 'Gameplay') break;
      if (!hit && !s.atFinish && s.stack < last) {
        hit = true;
        // At once: a software-drawn page runs a few frames a second, and a burst lasts 0.75 s.
        await shoot(b, 'hit');
        // And a moment later, once the hit's money popup is up.
        await b.page.waitForTimeout(250);
        await shoot(b, 'hit-popup');
      }
      if (!finish && s.atFinish) {
        finish = true;
        await b.page.waitForTimeout(1600);
        await shoot(b, 'cashin');
        // The hands and the platform take a few seconds, then the hand climbs the board.
        await b.page.waitForTimeout(5500);
        await shoot(b, 'board');
      }
      last = s.stack;
      await b.page.waitForTimeout(50);
    }
    await waitFor(b.page, 'the success screen', (s) => s.state === 'FinishSuccess', 30000);
    // The pop-ins, then the skip button's 2 s wait and its fade.
    await b.page.waitForTimeout(4200);
    await shoot(b, 'success');
    await b.page.evaluate(() => window.tumbler.act('menu'));
    await waitFor(b.page, 'the menu again', (s) => s.state === 'Menu', 30000);
    await b.page.waitForTimeout(1500);
    // What comes up over the menu after a won level (the leaderboard once it has climbed, a rating
    // prompt, a reward) is closed first.
    await waitFor(b.page, 'the leaderboard to climb', (x) => x.buttons.some((y) => y.path.endsWith('Card/Continue')), 15000)
      .catch(() => {});
    for (let i = 0; i < 4; ++i) {
      const s = await state(b.page);
      const close = s.buttons.find((x) => /^(Close|Later|Back|Continue)$/i.test(x.name) && !/BottomBar/.test(x.path));
      if (!close) break;
      const box = await canvasBox(b.page);
      await tap(b.page, b.cdp, { x: box.x + close.x + close.width / 2, y: box.y + close.y + close.height / 2 });
      await b.page.waitForTimeout(900);
    }
    await shoot(b, 'menu');
    for (const [tab, name] of [['Shop', 'shop'], ['Inventory', 'items'], ['Event', 'event']]) {
      if (!(await pressTab(b, tab))) continue;
      await b.page.waitForTimeout(900);
      await shoot(b, name);
    }
  } finally {
    await b.close();
  }
}

const runs = option('--runs', 'play,fill').split(',');
if (runs.includes('play')) await run({ fill: false });
if (runs.includes('fill')) await run({ fill: true });
