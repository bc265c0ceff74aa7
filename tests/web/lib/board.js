'use strict';
// Reading the game's dump: the board is 5 x 5, row by row, as "board" and "layout" list it.
const SIDE = 5;

// Three cells in a row of touching neighbours (sideways or diagonal) holding the same plain ball:
// the shortest chain that merges. Null when the board has none.
function findThreeEqual(board) {
  const {values, kinds} = board;
  const near = (a, b) => a !== b && Math.abs((a % SIDE) - (b % SIDE)) <= 1 &&
    Math.abs(Math.floor(a / SIDE) - Math.floor(b / SIDE)) <= 1;
  const same = (a, b) => kinds[a] === 0 && kinds[b] === 0 && values[a] === values[b];
  for (let a = 0; a < values.length; ++a) {
    for (let b = 0; b < values.length; ++b) {
      if (!near(a, b) || !same(a, b)) continue;
      for (let c = 0; c < values.length; ++c) {
        if (c !== a && near(b, c) && same(b, c)) return [a, b, c];
      }
    }
  }
  return null;
}

// The centre of a button's box in the layout.
function buttonCentre(layout, name) {
  const box = layout.buttons[name];
  if (!box) throw new Error(`no button ${name} in the layout: ${Object.keys(layout.buttons).join(', ')}`);
  return [(box[0] + box[2]) / 2, (box[1] + box[3]) / 2];
}

// What must be the same after a reload, or between two builds playing the same game.
function progressOf(dump) {
  return {
    board: dump.board,
    level: dump.level.Level,
    step: dump.level.LevelStep,
    score: dump.level.Score,
  };
}

module.exports = {findThreeEqual, buttonCentre, progressOf};
