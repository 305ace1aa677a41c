// Entry paths of the clean-card archive: one folder per output, and a
// running number where two surfaces would land on the same path.
import type { Sanitiser } from './names';

export class ZipPaths {
  private readonly taken = new Set<string>();

  constructor(private readonly safe: Sanitiser) {}

  /** The first free path for this surface; an empty output name gives the folder "card". */
  take(outputName: string, label: string, width: number, height: number): string {
    const folder = this.safe(outputName);
    const stem = `${folder}/barsmith_${this.safe(label)}`;
    let path = `${stem}_${width}x${height}.png`;
    for (let k = 2; this.taken.has(path); k++) path = `${stem}_${k}_${width}x${height}.png`;
    this.taken.add(path);
    return path;
  }
}
