'use strict';
// The browser build plays exactly the game the desktop build plays: the same seeded autoplay run
// ends on the same board, level, step, score and global record.
const assert = require('node:assert/strict');
const {after, before, test} = require('node:test');
const {progressOf} = require('./lib/board');
const {assertCleanConsole, openGame, useBrowser} = require('./lib/fixture');
const {runNative} = require('./lib/processes');

const holder = useBrowser(before, after);

test('a seeded autoplay run ends as it does in the desktop build', async (t) => {
  // Both on the same small screen: nothing but the build differs, and the browser, which draws
  // every frame in software here, gets through the 200 moves sooner.
  const native = runNative(['--no-render', '--screen', '270x480', '--fixed-dt', '16', '--seed', '7', '--autoplay', '200']);
  const {server, game} = await openGame(t, holder.browser, {viewport: {width: 270, height: 480, deviceScaleFactor: 1}});
  await game.goto(server.url('seed=7&fixed-dt=16&autoplay=200'));
  await game.waitState('ended');
  const web = await game.dump();
  const desktop = await native;

  assert.ok(desktop.level.LevelStep > 0 || desktop.level.Level > 1, 'the desktop run made no progress');
  // The page gave the game its canvas's size as the screen.
  assert.deepEqual(web.layout.screen, desktop.layout.screen);
  assert.deepEqual(progressOf(web), progressOf(desktop));
  assert.deepEqual(web.global, desktop.global);
  assertCleanConsole(game);
});
