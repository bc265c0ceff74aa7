'use strict';
// On an emulated phone (390 x 844 CSS pixels at 3x, touch only) real touches on the canvas play
// the game: a drag over three equal neighbours merges them, a tap on the theme button changes the
// theme (and the page's colour with it), and a tap on pause opens the settings. With no center
// set the game asks no server.
const assert = require('node:assert/strict');
const {after, before, test} = require('node:test');
const {buttonCentre} = require('./lib/board');
const {assertCleanConsole, openGame, useBrowser} = require('./lib/fixture');

const holder = useBrowser(before, after);

test('a touch drag merges three equal neighbours, the theme button recolours game and page, pause opens the settings', async (t) => {
  const {server, game} = await openGame(t, holder.browser, {phone: true});
  await game.goto(server.url('seed=7'));
  await game.waitState('started');
  // The page hears of the first frame, then of the board on screen, then of the start.
  const times = await game.page.evaluate(() => [linkfall.firstFrameMs, linkfall.shownMs.board, linkfall.startedMs]);
  assert.ok(times.every((ms) => typeof ms === 'number') && times[0] <= times[1] && times[1] <= times[2], String(times));
  // Touch input opens once the board has settled.
  const before = await game.waitSettled();
  const drawn = await game.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return {width: c.width, height: c.height, css: c.getBoundingClientRect().width, ratio: devicePixelRatio};
  });
  // The canvas draws at the phone's pixel ratio, so the board is crisp.
  assert.equal(drawn.ratio, 3);
  assert.equal(drawn.width, Math.round(drawn.css * 3));

  const merged = await game.mergeThree(before);
  assert.notDeepEqual(merged.board.values, before.board.values);

  // The theme button: the game turns light, and the page around it (the safe areas' margins, the
  // phone's bar) follows.
  const dark = await game.waitSettled();
  await game.tap(dark.layout, buttonCentre(dark.layout, 'GameUI/ThemeBtn'));
  const light = await game.waitSettled((d) => !d.theme.dark);
  await game.page.waitForFunction((color) => document.querySelector('meta[name="theme-color"]').content === color &&
    getComputedStyle(document.body).backgroundColor === 'rgb(255, 255, 255)', {polling: 100}, light.theme.negative);

  const idle = await game.waitSettled();
  await game.tap(idle.layout, buttonCentre(idle.layout, 'GameUI/PauseBtn'));
  const paused = await game.waitDump((d) => d.screens.SettingUI);
  assert.equal(paused.running, false);
  // The loading mark went with the first frame.
  assert.equal(await game.page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'none');
  assertCleanConsole(game);

  // No center is set for this page: the game asks no server at all and says so once in its log.
  assert.deepEqual(game.requests.filter((url) => new URL(url).origin !== server.origin), []);
  const log = await game.logFile();
  assert.equal(log.split('\n').filter((line) => line.includes('the center is off')).length, 1, log);
  assert.doesNotMatch(log, /http request failed/);
});
