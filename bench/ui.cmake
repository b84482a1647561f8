brevora_bench(ui ui platform)
