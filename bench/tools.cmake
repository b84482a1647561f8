brevora_bench(tools tools)
