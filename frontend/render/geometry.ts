// Geometry shared by the layers: rounding, crisp lines, aspect names and waves.

export const aspectTable: ReadonlyArray<readonly [number, number]> = [
  [16, 9], [16, 10], [9, 16], [4, 3], [3, 4], [21, 9], [1, 1], [2, 1], [1, 2], [32, 9], [5, 4],
];

/** Rounds to the nearest integer, halves upward (also for negatives: -2.5 → -2). */
export function roundHalfUp(v: number): number {
  return Math.floor(v + 0.5);
}

/** A crisp one-pixel line position: the pixel centre nearest v. */
export function crisp(v: number): number {
  return roundHalfUp(v) + 0.5;
}

export function aspectName(width: number, height: number): string {
  // |width/height − a/b| < 0.01 compared in whole products, so a ratio exactly
  // 0.01 away (201 × 100 against 2:1) is not taken for a match by a rounding.
  for (const [a, b] of aspectTable) {
    if (Math.abs(width * b - a * height) * 100 < height * b) return `${a}:${b}`;
  }
  // width·100/height is one correctly rounded division, so an exact half
  // (41 × 40 = 1.025) stays a half and rounds up; ratio·100 would not.
  return `${(roundHalfUp((width * 100) / height) / 100).toFixed(2)}:1`;
}

export function triangleWave(v: number): number {
  return 1 - Math.abs(1 - 2 * (v - Math.floor(v)));
}
