brevora_bench(config config)
