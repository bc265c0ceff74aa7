'use strict';
// Screenshots of the browser build as phones and a tablet show it, in both themes: the game screen
// and the settings over it, at 390 x 844 @3 (with a notch's and a home bar's safe areas),
// 360 x 800 @2 and 768 x 1024 @1. Written to build/shots/web/THEME-WxH@R/. Run by ./dev shots --web.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../..');
const {GamePage, launchBrowser} = require(path.join(ROOT, 'tests/web/lib/browser'));
const {startStaticServer} = require(path.join(ROOT, 'tests/web/lib/static-server'));
const WEB_DIR = path.resolve(ROOT, process.env.LINKFALL_WEB_DIR || 'build/web');
const OUT = path.join(ROOT, 'build/shots/web');

const DEVICES = [
  {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, insets: {top: 47, bottom: 34}},
  {width: 360, height: 800, deviceScaleFactor: 2, isMobile: true, hasTouch: true, insets: {top: 24, bottom: 0}},
  {width: 768, height: 1024, deviceScaleFactor: 1, isMobile: true, hasTouch: true, insets: {top: 0, bottom: 0}},
];

// Each shot is a run of its own from a fresh start: the theme's lines, then the shot's.
const SHOTS = {'1-game': 'wait 600\n', '2-settings': 'click GameUI/PauseBtn\nwait 600\n'};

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
    // The page keeps the last frame when the script is over.
    await game.goto(server.url(`seed=7&fixed-dt=16&script=/shots/${theme}-${shot}.txt`));
    await game.waitState('ended');
    await game.page.screenshot({path: path.join(dir, `${shot}.png`)});
    const errors = game.unexpectedErrors();
    if (errors.length) throw new Error(`console errors at ${path.basename(dir)}/${shot}:\n${errors.join('\n')}`);
  } finally {
    await browser.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(WEB_DIR, 'linkfall.wasm'))) throw new Error(`no web build in ${WEB_DIR}`);
  const scripts = {};
  for (const theme of ['dark', 'light']) {
    const lines = fs.readFileSync(path.join(__dirname, `${theme}.txt`), 'utf8');
    for (const [shot, more] of Object.entries(SHOTS)) scripts[`/shots/${theme}-${shot}.txt`] = lines + '\n' + more;
  }
  const server = await startStaticServer(WEB_DIR, scripts);
  try {
    for (const device of DEVICES) {
      for (const theme of ['dark', 'light']) {
        const dir = path.join(OUT, `${theme}-${device.width}x${device.height}@${device.deviceScaleFactor}`);
        fs.rmSync(dir, {recursive: true, force: true});
        fs.mkdirSync(dir, {recursive: true});
        for (const shot of Object.keys(SHOTS)) await shoot(server, device, dir, theme, shot);
        console.log(`${path.relative(ROOT, dir)}: ${Object.keys(SHOTS).map((s) => s + '.png').join(' ')}`);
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
