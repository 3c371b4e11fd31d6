// bench's one rule for medians and quartiles (RoundStats.h) for the node comparisons, through
// the round_stats command: `command` names it, else it is looked for in build-bench/ and
// build/. Missing, it is an error before anything is measured.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");

export function roundStats(command) {
  command ??= ["build-bench", "build"].map((b) => join(root, b, "bench/round_stats"))
    .find((f) => existsSync(f));
  if (!command || !existsSync(command)) {
    throw new Error("bench's round_stats is missing: " +
      "cmake --build --preset bench --target round_stats");
  }
  const stats = (lines, ...args) =>
    execFileSync(command, args, { input: lines.join("\n") + "\n", encoding: "utf8" })
      .trim().split(" ").map(Number);
  return {
    // The median of values.
    median: (xs) => stats(xs.map(String), "--values")[0],
    // Rounds of [subject, floor]: the median of each side, the median of the per-round
    // ratios subject / floor, and their first and third quartiles.
    compare: (rounds) => stats(rounds.map(([subject, floor]) => `${subject} ${floor}`)),
  };
}
