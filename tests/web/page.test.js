'use strict';
// The page's own work: the query's options reach the game, files named by URL are fetched into the
// game's file system, a settings.json beside the page is used, and a file from another site is
// refused before any of the game loads.
const assert = require('node:assert/strict');
const {after, before, test} = require('node:test');
const {assertCleanConsole, openGame, useBrowser} = require('./lib/fixture');

const holder = useBrowser(before, after);

test('a script named in the query runs, and the run ends with the page still answering', async (t) => {
  const {server, game} = await openGame(t, holder.browser, {
    viewport: {width: 540, height: 960},
    files: {'/runs/pause.txt': 'wait 1200\nclick GameUI/PauseBtn\nwait 500\n'},
  });
  // A tag added by whoever shared the link is not an option and must not stop the game.
  await game.goto(server.url('seed=7&fixed-dt=16&script=runs/pause.txt&utm_source=chat'));
  await game.waitState('ended');
  const state = await game.dump();
  assert.equal(state.screens.SettingUI, true);
  assert.equal(state.running, false);
  assert.ok(server.requests.includes('/runs/pause.txt'));
  assertCleanConsole(game);
});

test('the settings.json beside the page reaches the game, and one named in the query wins', async (t) => {
  const {server, game} = await openGame(t, holder.browser, {
    viewport: {width: 540, height: 960},
    // The test advert network fills nothing with a fill rate of 0, and everything with 1.
    files: {'/settings.json': JSON.stringify({ads: {fill: 0}}), '/other/settings.json': JSON.stringify({ads: {fill: 1}})},
  });
  await game.goto(server.url('seed=7'));
  await game.waitState('started');
  await game.waitDump((d) => d.ads.reward === 'FAILED');
  await game.goto(server.url('seed=7&settings=other/settings.json'));
  await game.waitState('started');
  await game.waitDump((d) => d.ads.reward === 'SUCCESS');
  assertCleanConsole(game);
});

test('a script from another site is refused and the game does not load', async (t) => {
  const {server, game} = await openGame(t, holder.browser, {viewport: {width: 540, height: 960}});
  game.allowErrors.push(/^linkfall: script must come from/);
  await game.goto(server.url('script=' + encodeURIComponent('http://127.0.0.1:1/run.txt')));
  await assert.rejects(game.waitState('started'), /script must come from http:\/\/127\.0\.0\.1:\d+, not http:\/\/127\.0\.0\.1:1/);
  const loaded = server.requests.filter((name) => /^\/linkfall\.(js|wasm|data)$/.test(name));
  assert.deepEqual(loaded, [], 'the game loaded anyway');
  assert.equal(await game.page.evaluate(() => document.getElementById('loading').classList.contains('failed')), true);
  assertCleanConsole(game);
});
