const samplingFrequencies = [96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350];
const aacLowComplexity = 2;

// Channel configurations 1-6 name that many channels; configuration 7 is 7.1 (eight).
function channelConfiguration(channels: number): number {
  if (channels >= 1 && channels <= 6) return channels;
  return channels === 8 ? 7 : 0;
}

/**
 * The AAC-LC AudioSpecificConfig: object type (5 bits), sampling-frequency
 * index (4 bits; 15 followed by the rate in 24 bits for a rate off the list),
 * channel configuration (4 bits), zero bits to a whole byte.
 */
export function buildAudioSpecificConfig(sampleRate: number, channels: number): Uint8Array {
  const index = samplingFrequencies.indexOf(sampleRate);
  let bits = '';
  const put = (value: number, width: number) => { bits += value.toString(2).padStart(width, '0'); };
  put(aacLowComplexity, 5);
  if (index >= 0) put(index, 4);
  else { put(15, 4); put(sampleRate, 24); }
  put(channelConfiguration(channels), 4);
  bits = bits.padEnd(Math.ceil(bits.length / 8) * 8, '0');
  const bytes = new Uint8Array(bits.length / 8);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(bits.slice(i * 8, i * 8 + 8), 2);
  return bytes;
}
