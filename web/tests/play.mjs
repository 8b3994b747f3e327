// Whole games on the page, pressed with any pointer and checked screen by screen against the pictures.
import { BUTTON_1P_Y, BUTTON_2P_Y, FACE, PANEL_X, PITCH, STATUS_Y, differences, matches, newGameScreen } from "./pictures.mjs";
import { waitFor } from "./browser.mjs";

// Where to press: the middle of a cell, and the two mode buttons.
export const cellPoint = (row, col) => [col * PITCH + FACE / 2, row * PITCH + FACE / 2];
export const ONE_PLAYER = [PANEL_X + 20, BUTTON_1P_Y + 10];
export const TWO_PLAYERS = [PANEL_X + 20, BUTTON_2P_Y + 20];

// The computer thinks for up to 1999 ms, and a loaded machine adds to it.
const REPLY_TIMEOUT = 5000;

export async function waitForScreen(game, expected, what, timeout = 5000) {
  let last;
  try {
    return await waitFor(
      async () => {
        last = await game.screen();
        return matches(last, expected) || undefined;
      },
      { timeout, what },
    );
  } catch (error) {
    const diff = differences(last, expected);
    throw new Error(`${error.message}: ${diff.count} pixels differ, ${diff.first.join("; ")}`);
  }
}

const LINES = [
  [[0, 0], [0, 1], [0, 2]], [[1, 0], [1, 1], [1, 2]], [[2, 0], [2, 1], [2, 2]],
  [[0, 0], [1, 0], [2, 0]], [[0, 1], [1, 1], [2, 1]], [[0, 2], [1, 2], [2, 2]],
  [[0, 0], [1, 1], [2, 2]], [[0, 2], [1, 1], [2, 0]],
];

// The board is three rows of "x", "o" or null. Returns the result's status
// picture and the cells left bright, or null while the game goes on.
function result(board) {
  const line = LINES.find((cells) => {
    const [first] = cells;
    const mark = board[first[0]][first[1]];
    return mark !== null && cells.every(([row, col]) => board[row][col] === mark);
  });
  if (line) {
    return { status: `win_${board[line[0][0]][line[0][1]]}`, bright: line };
  }
  return board.flat().includes(null) ? null : { status: "win_draw", bright: [] };
}

// The screen after a mark: the next turn, or the result with both buttons and
// every cell off the winning line dimmed.
function screenAfter(screen, board, mark, row, col) {
  const next = screen.clone().mark(mark, row, col);
  const over = result(board);
  if (!over) {
    return { screen: next.status(mark === "x" ? "turn_o" : "turn_x"), over: null };
  }
  next.status(over.status).stripe(BUTTON_1P_Y, STATUS_Y - 1);
  for (let r = 0; r < 3; r += 1) {
    for (let c = 0; c < 3; c += 1) {
      if (!over.bright.some(([br, bc]) => br === r && bc === c)) next.shade(r, c);
    }
  }
  return { screen: next, over: over.status };
}

const emptyBoard = () => [[null, null, null], [null, null, null], [null, null, null]];

// A two-player game on a running page to the crosses' win along the top row;
// press(x, y) is a click or tap on a pixel of the game's screen.
export async function playTwoPlayerWin(game, press) {
  await press(...TWO_PLAYERS);
  let screen = newGameScreen(false);
  await waitForScreen(game, screen, "a two-player game");
  const board = emptyBoard();
  const moves = [[0, 0], [1, 0], [0, 1], [1, 1], [0, 2]];
  let over = null;
  for (const [index, [row, col]] of moves.entries()) {
    const mark = index % 2 === 0 ? "x" : "o";
    board[row][col] = mark;
    await press(...cellPoint(row, col));
    ({ screen, over } = screenAfter(screen, board, mark, row, col));
    await waitForScreen(game, screen, `${mark} at ${row},${col}`);
  }
  return over;
}

// The computer's reply to the board (rows of "x", "o" or null) shown on
// screen: a nought on any free cell, and the result if it ends the game.
// Returns the cell, the screen and the result (null while the game goes on).
export async function waitForReply(game, screen, board, what = "the computer's reply") {
  const replies = [];
  board.forEach((cells, r) => cells.forEach((mark, c) => {
    if (mark !== null) return;
    const tried = board.map((each) => [...each]);
    tried[r][c] = "o";
    replies.push({ cell: [r, c], ...screenAfter(screen, tried, "o", r, c) });
  }));
  return waitFor(async () => {
    const rgba = await game.screen();
    return replies.find((candidate) => matches(rgba, candidate.screen));
  }, { timeout: REPLY_TIMEOUT, every: 50, what });
}

// A one-player game on a running page to its end, the crosses pressed on the
// first free cell of a fixed order; each reply of the computer's is found
// among the screens it could make. Returns the result's status picture.
export async function playOnePlayerGame(game, press) {
  await press(...ONE_PLAYER);
  let screen = newGameScreen(true);
  await waitForScreen(game, screen, "a one-player game");
  const board = emptyBoard();
  const order = [[1, 1], [0, 0], [2, 2], [0, 2], [2, 0], [0, 1], [1, 0], [1, 2], [2, 1]];
  for (;;) {
    const [row, col] = order.find(([r, c]) => board[r][c] === null);
    board[row][col] = "x";
    await press(...cellPoint(row, col));
    let over;
    ({ screen, over } = screenAfter(screen, board, "x", row, col));
    await waitForScreen(game, screen, `a cross at ${row},${col}`);
    if (over) return over;

    const reply = await waitForReply(game, screen, board, `the computer's reply to the cross at ${row},${col}`);
    board[reply.cell[0]][reply.cell[1]] = "o";
    screen = reply.screen;
    if (reply.over) return reply.over;
  }
}
