brevora_bench(ui ui terminal platform)
