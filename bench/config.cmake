brevora_bench(config app)
