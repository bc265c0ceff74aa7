'use strict';
// Progress lives in the browser's storage: a reload continues the same game, and a move made just
// before the page goes to the background is already stored when the tab is lost without warning.
const assert = require('node:assert/strict');
const {after, before, test} = require('node:test');
const {findThreeEqual, progressOf} = require('./lib/board');
const {GamePage} = require('./lib/browser');
const {assertCleanConsole, openGame, useBrowser} = require('./lib/fixture');

const holder = useBrowser(before, after);

test('a reload continues the same board, score and level', async (t) => {
  const {server, game} = await openGame(t, holder.browser, {viewport: {width: 540, height: 960}});
  await game.goto(server.url('seed=7&fixed-dt=16&autoplay=30'));
  await game.waitState('ended');
  const played = await game.dump();
  assert.ok(played.level.Score > 0, 'the autoplay run scored nothing');

  // Without the options: the game starts from what it stored, not from a new seeded board.
  await game.goto(server.url());
  await game.waitState('started');
  const reloaded = await game.waitSettled();
  assert.deepEqual(progressOf(reloaded), progressOf(played));
  assert.deepEqual(reloaded.global, played.global);
  assertCleanConsole(game);
});

test('a move made just before the page is hidden survives losing the tab', async (t) => {
  const {server, context, game} = await openGame(t, holder.browser, {phone: true});
  await game.goto(server.url('seed=7'));
  await game.waitState('started');
  const start = await game.waitSettled();
  const chain = findThreeEqual(start.board);
  assert.ok(chain, `no three equal neighbours on ${JSON.stringify(start.board.values)}`);
  await game.touchDrag(start.layout, chain.map((i) => start.layout.cells[i]));
  const moved = await game.waitSettled((d, score) => d.level.Score > score, start.level.Score);

  // Another tab comes to the front, as when the player switches apps.
  const other = await context.newPage();
  await other.goto(server.origin + '/manifest.webmanifest');
  await other.bringToFront();
  await game.page.waitForFunction(() => document.visibilityState === 'hidden', {polling: 50});
  // The copy to the browser's storage that going to the background starts, and nothing after it:
  // the tab then dies at once, with no chance to save on the way out.
  await game.page.waitForFunction(() => !(window.Module.linkfallSync && window.Module.linkfallSync.running),
    {polling: 50, timeout: 60000});
  assertCleanConsole(game);
  const session = await game.page.createCDPSession();
  // The answer to the crash never comes: the tab's end is the answer.
  const crashed = new Promise((resolve) => game.page.once('error', resolve));
  session.send('Page.crash').catch(() => {});
  await crashed;

  const again = await GamePage.open(context, {phone: true});
  await again.goto(server.url());
  await again.waitState('started');
  const restored = await again.waitSettled();
  assert.deepEqual(progressOf(restored), progressOf(moved));
  assertCleanConsole(again);
});
