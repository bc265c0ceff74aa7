'use strict';
// Screenshots of the browser build as phones and a tablet show it, in both themes: the game screen
// and the settings over it, at 390 x 844 @3 (with a notch's and a home bar's safe areas),
// 360 x 800 @2 and 768 x 1024 @1. Written to build/shots/web/THEME-WxH@R/. Run by ./dev shots --web.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../..');
const {buttonCentre} = require(path.join(ROOT, 'tests/web/lib/board'));
const {GamePage, launchBrowser} = require(path.join(ROOT, 'tests/web/lib/browser'));
const {startStaticServer} = require(path.join(ROOT, 'tests/web/lib/static-server'));
const WEB_DIR = path.resolve(ROOT, process.env.LINKFALL_WEB_DIR || 'build/web');
const OUT = path.join(ROOT, 'build/shots/web');

const DEVICES = [
  {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, insets: {top: 47, bottom: 34}},
  {width: 360, height: 800, deviceScaleFactor: 2, isMobile: true, hasTouch: true, insets: {top: 24, bottom: 0}},
  {width: 768, height: 1024, deviceScaleFactor: 1, isMobile: true, hasTouch: true, insets: {top: 0, bottom: 0}},
];

// Frames at the fixed 16 ms step: long enough for the loading curtain, a theme's fade or a
// screen's entrance to end (the native shots wait 600 ms to 1200 ms of game time for the same).
const SETTLE_FRAMES = 80;
const SHOTS = ['1-game', '2-settings'];

// Taps a button until `done(dump)` holds: a button takes no tap while the loading curtain is up or
// for a while after its last tap, and that while is game time, which a slow machine stretches.
async function tapUntil(game, button, done) {
  while (!done(await game.dump())) {
    const before = await game.waitSettled();
    await game.tap(before.layout, buttonCentre(before.layout, button));
    await game.frames(20);
  }
}

async function shoot(server, device, dir, theme, shot) {
  // A browser of its own for each shot: a long series of large software-drawn pages in one
  // browser has lost it its connection here.
  const browser = await launchBrowser();
  const context = await browser.createBrowserContext();
  try {
    const {insets, ...viewport} = device;
    const game = await GamePage.open(context, {viewport});
    const session = await game.page.createCDPSession();
    await session.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: insets.top, bottom: insets.bottom,
      left: 0, right: 0}}).catch(() => console.warn('shots: this Chromium cannot emulate safe areas'));
    // The screens are reached by touches once the game has shown that it takes them, not by a
    // script's fixed waits, which a loaded machine outruns.
    await game.goto(server.url('seed=7&fixed-dt=16'));
    await game.waitState('started');
    await game.waitSettled((d) => !d.screens.Loading);
    await game.frames(SETTLE_FRAMES);
    if (theme === 'light') await tapUntil(game, 'GameUI/ThemeBtn', (d) => !d.theme.dark);
    if (shot === '2-settings') await tapUntil(game, 'GameUI/PauseBtn', (d) => d.screens.SettingUI);
    await game.frames(SETTLE_FRAMES);
    await game.page.screenshot({path: path.join(dir, `${shot}.png`)});
    const errors = game.unexpectedErrors();
    if (errors.length) throw new Error(`console errors at ${path.basename(dir)}/${shot}:\n${errors.join('\n')}`);
  } finally {
    await browser.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(WEB_DIR, 'linkfall.wasm'))) throw new Error(`no web build in ${WEB_DIR}`);
  const server = await startStaticServer(WEB_DIR);
  try {
    for (const device of DEVICES) {
      for (const theme of ['dark', 'light']) {
        const dir = path.join(OUT, `${theme}-${device.width}x${device.height}@${device.deviceScaleFactor}`);
        fs.rmSync(dir, {recursive: true, force: true});
        fs.mkdirSync(dir, {recursive: true});
        for (const shot of SHOTS) await shoot(server, device, dir, theme, shot);
        console.log(`${path.relative(ROOT, dir)}: ${SHOTS.map((s) => s + '.png').join(' ')}`);
      }
    }
  } finally {
    await server.close();
  }
}

main().catch((e) => {
  console.error(`web shots: ${e.message}`);
  process.exit(1);
});
