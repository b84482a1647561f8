brevora_bench(startup app)
