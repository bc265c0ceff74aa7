'use strict';
// Progress lives in the browser's storage: a reload continues the same game, a move made just
// before the page goes to the background is already stored when the tab is lost without warning,
// and a storage that refuses to take more leaves what it holds whole while the game plays on.
const assert = require('node:assert/strict');
const {after, before, test} = require('node:test');
const {buttonCentre, progressOf} = require('./lib/board');
const {GamePage, STATE_TIMEOUT_MS} = require('./lib/browser');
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
  const moved = await game.mergeThree(start);

  // Another tab comes to the front, as when the player switches apps.
  const other = await context.newPage();
  await other.goto(server.origin + '/manifest.webmanifest');
  await other.bringToFront();
  await game.page.waitForFunction(() => document.visibilityState === 'hidden', {polling: 50});
  // The copy to the browser's storage that going to the background starts, and nothing after it:
  // the tab then dies at once, with no chance to save on the way out.
  await waitPage(game, () => window.linkfall.storage === 'stored');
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

// Makes the page's storage refuse (or take again) every write, as a full quota or a storage the
// player blocked does: each writing transaction is aborted before it can commit.
function refuseStorage(game, refuse) {
  return game.page.evaluate((on) => {
    const proto = IDBDatabase.prototype;
    if (!proto.takingTransaction) proto.takingTransaction = proto.transaction;
    proto.transaction = !on ? proto.takingTransaction : function refusing(...args) {
      const transaction = proto.takingTransaction.apply(this, args);
      if (args[1] === 'readwrite') queueMicrotask(() => transaction.abort());
      return transaction;
    };
  }, refuse);
}

test('a storage that refuses the saves is said once, the game plays on and what was stored stays', async (t) => {
  const {server, context, game} = await openGame(t, holder.browser, {viewport: {width: 540, height: 960}});
  await game.goto(server.url('seed=7'));
  await game.waitState('started');
  const start = await game.waitSettled();
  const stored = await game.mergeThree(start);
  await waitPage(game, () => window.linkfall.storage === 'stored');

  await refuseStorage(game, true);
  for (let refused = 1; refused <= 2; ++refused) {
    await switchTheme(game);
    await waitPage(game, (n) => window.linkfall.failedCopies >= n && window.linkfall.storage === 'failed', refused);
  }
  const said = (text) => game.logs.filter((line) => line.includes(text)).length;
  assert.equal(said('the browser storage does not take the saved data'), 1, `not said exactly once:\n${game.tail()}`);

  // Play goes on without the storage.
  await switchTheme(game);
  assertCleanConsole(game);

  // Lost now, the tab leaves the stored game whole: the next start has it, in its stored theme.
  const lost = await GamePage.open(context, {viewport: {width: 540, height: 960}});
  await lost.goto(server.url());
  await lost.waitState('started');
  const restored = await lost.waitSettled();
  assert.deepEqual(progressOf(restored), progressOf(stored));
  assert.equal(restored.theme.dark, stored.theme.dark);
  await lost.page.close();

  // Once the storage takes writes again, the next save stores everything the refused ones missed.
  await refuseStorage(game, false);
  const last = await switchTheme(game);
  await waitPage(game, () => window.linkfall.storage === 'stored');
  await game.page.close();
  const again = await GamePage.open(context, {viewport: {width: 540, height: 960}});
  await again.goto(server.url());
  await again.waitState('started');
  const reloaded = await again.waitSettled();
  assert.equal(reloaded.theme.dark, last.theme.dark);
  assertCleanConsole(again);
});

// Taps the theme button (a save of the preferences) until the theme changes: the button takes no
// second tap for a while after each.
async function switchTheme(game) {
  const before = await game.waitSettled();
  for (;;) {
    await game.tap(before.layout, buttonCentre(before.layout, 'GameUI/ThemeBtn'));
    await game.frames(30);
    const now = await game.dump();
    if (now.theme.dark !== before.theme.dark) return game.waitSettled();
  }
}

async function waitPage(game, predicate, arg) {
  const handle = await game.page.waitForFunction(predicate, {polling: 50, timeout: STATE_TIMEOUT_MS}, arg)
    .catch((e) => {
      throw new Error(`${e.message} waiting for ${predicate}; the page's last lines:\n${game.tail()}`);
    });
  await handle.dispose();
}
